#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "files/LocalPath.h"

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

TEST(CommandLineTest, PathsKeepTheirBytesAndTakeRelativeOnesFromTheCurrentFolder) {
    const QByteArray folder = "/home/user/動畫 \xfe";
    const struct {
        const char* what;
        QList<QByteArray> arguments;
        QList<QByteArray> files;
    } cases[] = {
        {"UTF-8, relative and absolute",
         {"第01话.mkv", "season 2/", "/videos/b.mp4"},
         {folder + "/第01话.mkv", folder + "/season 2/", "/videos/b.mp4"}},
        // Made on another system: not UTF-8, but the name of a file all the same.
        {"bytes that are not UTF-8",
         {"bad\xff.mkv", "/videos/caf\xe9.mp4"},
         {folder + "/bad\xff.mkv", "/videos/caf\xe9.mp4"}},
        // Two names that read the same as text (U+FFFD) stay two files.
        {"names that read alike", {"a\xff.mkv", "a\xfe.mkv"}, {folder + "/a\xff.mkv", folder + "/a\xfe.mkv"}},
        // An option's value that reads like a later path takes nothing from it.
        {"an option's value", {"-style", "x\xff", "x\xfe"}, {folder + "/x\xfe"}},
        {"after --", {"--", "--fullscreen"}, {folder + "/--fullscreen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandLine line = CommandLine::parse(QList<QByteArray>{"tovalu"} + c.arguments);
        ASSERT_EQ(line.action, Action::run);
        QList<QByteArray> files;
        for (const QUrl& url : line.files(folder)) {
            files.append(LocalPath::toNative(url));
        }
        EXPECT_EQ(files, c.files);
    }
}
