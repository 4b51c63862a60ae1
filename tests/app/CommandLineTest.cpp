#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using Action = CommandLine::Action;

CommandLine parse(const QStringList& arguments) {
    return CommandLine::parse(QStringList{QStringLiteral("tovalu")} + arguments);
}

struct Case {
    QStringList arguments;
    Action action;
    QStringList paths;
    bool fullScreen = false;
    bool newInstance = false;
};

}  // namespace

TEST(CommandLineTest, ReadsOptionsAndPaths) {
    const Case cases[] = {
        // Nothing: an empty player.
        {{}, Action::run, {}},
        // Files and folders in the order given, relative ones untouched.
        {{"a.mkv", "season 2/", "/videos/b.mp4"}, Action::run, {"a.mkv", "season 2/", "/videos/b.mp4"}},
        {{"--fullscreen", "a.mkv"}, Action::run, {"a.mkv"}, true},
        {{"a.mkv", "--new-instance"}, Action::run, {"a.mkv"}, false, true},
        // Help and version win over everything else on the line.
        {{"--help"}, Action::showHelp, {}},
        {{"a.mkv", "-h", "--fullscreen"}, Action::showHelp, {"a.mkv"}, true},
        {{"--version"}, Action::showVersion, {}},
        {{"-v"}, Action::showVersion, {}},
        // After "--" a file may look like an option.
        {{"--", "--fullscreen", "-odd.mkv"}, Action::run, {"--fullscreen", "-odd.mkv"}},
        // Qt's own options with their values are left to the application object.
        {{"-platform", "offscreen", "-style=fusion", "-reverse", "a.mkv"}, Action::run, {"a.mkv"}},
        // A mistyped option is an error, even beside a good one.
        {{"--fulscreen", "a.mkv"}, Action::fail, {}},
        {{"--help", "--bogus"}, Action::fail, {}},
        // An option that does not take a value.
        {{"--fullscreen=yes"}, Action::fail, {}},
        // Qt's option without its value.
        {{"a.mkv", "-platform"}, Action::fail, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::fail) {
            EXPECT_FALSE(line.errorMessage().isEmpty());
            continue;
        }
        EXPECT_EQ(line.paths, c.paths);
        EXPECT_EQ(line.fullScreen, c.fullScreen);
        EXPECT_EQ(line.newInstance, c.newInstance);
    }
}

TEST(CommandLineTest, AnUnknownOptionIsNamedInTheMessage) {
    const CommandLine line = parse({QStringLiteral("a.mkv"), QStringLiteral("--fulscreen")});
    ASSERT_EQ(line.action, Action::fail);
    EXPECT_TRUE(line.errorMessage().startsWith(QStringLiteral("tovalu: ")));
    EXPECT_TRUE(line.errorMessage().contains(QStringLiteral("--fulscreen")));
    EXPECT_TRUE(line.errorMessage().contains(QStringLiteral("tovalu --help")));
}

TEST(CommandLineTest, HelpNamesEveryOptionAndVersionTheRelease) {
    for (const char* option : {"--help", "--version", "--fullscreen", "--new-instance"}) {
        EXPECT_TRUE(CommandLine::helpText().contains(QLatin1String(option))) << option;
    }
    EXPECT_EQ(CommandLine::versionText(), QStringLiteral("Tovalu " TOVALU_VERSION "\n"));
}
