/*
 * Checks the path from a stored shortcut text to a running player action. Text is parsed into
 * Binding values, KeyBindings lays the stored choices over the defaults of the action table, and
 * ActionTable looks up a binding, runs its handler and keeps the result in the shortcuts
 * preference. The last tests compare the table's defaults with the README and drive a
 * PlaybackSession through its actions. Several tests work on the one shared Preferences object, so
 * values written by one step are what the next step starts from.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "session/ActionTable.h"
#include "session/Binding.h"
#include "session/KeyBindings.h"
#include "session/PlaybackSession.h"
#include "session/PlayerServices.h"
#include "storage/Preferences.h"
#include "support/StderrCapture.h"

using namespace tovalu::test;

namespace {

// Unreadable text gives a null Binding instead of failing, so a mistyped key in an expectation
// shows up as a mismatch further on, not here.
Binding parsed(const char* text) {
    return Binding::parse(QString::fromUtf8(text)).value_or(Binding());
}

}  // namespace

TEST(Binding, StoredFormsReadBackAndGarbageDoesNot) {
    struct Case {
        const char* stored;
        Binding expected;  // null: refused
        const char* written;
    };
    const Case cases[] = {
        // A plain key and a combination, in Qt's portable names.
        {"M", Binding::key(Qt::Key_M), "M"},
        {"Ctrl+Alt+M", Binding::key(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier), "Ctrl+Alt+M"},
        {"Shift+Right", Binding::key(Qt::Key_Right, Qt::ShiftModifier), "Shift+Right"},
        {" F11 ", Binding::key(Qt::Key_F11), "F11"},
        // A symbol typed with Shift is the symbol on any layout; the keypad's Enter is Return.
        {"Shift+?", Binding::key(Qt::Key_Question), "?"},
        {"Enter", Binding::key(Qt::Key_Return), "Return"},
        // The mouse: side buttons, the middle button, the wheel sideways, with modifiers.
        {"MouseBack", Binding::mouse(Binding::Mouse::back), "MouseBack"},
        {"MouseForward", Binding::mouse(Binding::Mouse::forward), "MouseForward"},
        {"MouseMiddle", Binding::mouse(Binding::Mouse::middle), "MouseMiddle"},
        {"WheelLeft", Binding::mouse(Binding::Mouse::wheelLeft), "WheelLeft"},
        {"WheelRight", Binding::mouse(Binding::Mouse::wheelRight), "WheelRight"},
        {"Ctrl+WheelUp", Binding::mouse(Binding::Mouse::wheelUp, Qt::ControlModifier), "Ctrl+WheelUp"},
        // What does not read.
        {"", Binding(), ""},
        {"Ctrl+", Binding(), ""},
        {"Hyper+Q", Binding(), ""},
        {"Ctrl+A, Ctrl+B", Binding(), ""},
        {"MouseSideways", Binding(), ""},
        {"CtrlMouseBack", Binding(), ""},
        {"Bogus+MouseBack", Binding(), ""},
        {"\xe5\xbf\xab\xe6\x8d\xb7", Binding(), ""},
    };
    // Rows with a null expectation only have to be refused; their written column is not looked at.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::optional<Binding> binding = Binding::parse(QString::fromUtf8(c.stored));
        if (c.expected.isNull()) {
            EXPECT_FALSE(binding.has_value());
            continue;
        }
        // An ASSERT, because the lines below dereference the optional, which is undefined when it
        // is empty. A failure here ends the whole test, so later rows are not tried.
        ASSERT_TRUE(binding.has_value());
        EXPECT_EQ(*binding, c.expected);
        // The written form may differ from the stored one: " F11 " loses its spaces, "Shift+?"
        // loses its Shift and "Enter" becomes "Return".
        EXPECT_EQ(binding->toString(), QString::fromUtf8(c.written));
        // The written form has to parse back to the same binding, otherwise saving and loading
        // would change a user's shortcut.
        EXPECT_EQ(Binding::parse(binding->toString()), binding);
    }
    // Modifiers alone are no binding.
    EXPECT_TRUE(Binding::key(Qt::Key_Control, Qt::ControlModifier).isNull());
    EXPECT_EQ(Binding::mouse(Binding::Mouse::back).displayText(), QStringLiteral("鼠标后退键"));
}

TEST(KeyBindings, StoredBindingsThatNoLongerReadAreDroppedWithOneLineEach) {
    const auto& actions = ActionTable::actions();
    std::optional<KeyBindings> read;
    const QByteArray err = stderrOf([&] {
        // Four entries are at fault, each for its own reason: "Hyper+Q" has an unknown modifier,
        // "gone" is no action in the table, "next" holds a bare string where a list belongs, and
        // "stop" lists a number. The two good bindings of "mute" surround the bad one, which shows
        // that one bad entry does not cost its neighbours.
        read = KeyBindings::decode(QStringLiteral(R"({"mute": ["Ctrl+Alt+M", "Hyper+Q", "MouseBack"],)"
                                                  R"( "gone": ["F5"], "next": "N", "stop": [7]})"),
                                   actions);
    });
    // Trimming comes first because the newline after the last message would otherwise split off an
    // empty fifth element.
    const QList<QByteArray> lines = err.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4) << err.toStdString();
    // The order of the messages is left open, so the text may be in any of the four.
    EXPECT_TRUE(lines[0].contains("Hyper+Q") || lines[1].contains("Hyper+Q") ||
                lines[2].contains("Hyper+Q") || lines[3].contains("Hyper+Q"))
        << err.toStdString();
    for (const QByteArray& line : lines) {
        EXPECT_TRUE(line.startsWith("读取 shortcuts 失败 error: ")) << line.toStdString();
    }
    // What reads stays; the rest keeps its defaults.
    EXPECT_EQ(read->bindings("mute"), (QList<Binding>{parsed("Ctrl+Alt+M"), parsed("MouseBack")}));
    EXPECT_EQ(read->bindings("next"), QList<Binding>{parsed("N")});
    EXPECT_TRUE(read->bindings("stop").isEmpty());
    EXPECT_TRUE(read->isDefault("stop") || read->bindings("stop").isEmpty());

    // A value that is no object at all: one line, and every default.
    std::optional<KeyBindings> none;
    // The text is broken off as well as being an array, so nothing in it can be used. The newline
    // count is taken on the untrimmed output, where one message means exactly one newline.
    const QByteArray whole = stderrOf([&] { none = KeyBindings::decode(QStringLiteral("[1, 2"), actions); });
    EXPECT_EQ(whole.count('\n'), 1) << whole.toStdString();
    // An empty encoding means that no action differs from its defaults.
    EXPECT_EQ(none->encode(), QString());
    // Three defaults are allowed here; the limit of two applies to what set() is given.
    EXPECT_EQ(none->bindings("toggleFullScreen"),
              (QList<Binding>{parsed("F"), parsed("F11"), parsed("Return")}));
}

TEST(KeyBindings, ChangesAreStoredReadablyAndResetToTheDefaults) {
    KeyBindings bindings(ActionTable::actions());
    // Two at most, no repeats; the defaults again store nothing.
    bindings.set("mute", {parsed("Ctrl+Alt+M"), parsed("Ctrl+Alt+M"), parsed("MouseBack"), parsed("F9")});
    // An empty list unbinds the action. It is a choice of its own, stored as [], and differs from
    // a missing entry, which means the defaults.
    bindings.set("next", {});
    bindings.set("volumeUp", {parsed("Up"), parsed("WheelUp")});
    // Repeats go before the limit is applied: of the four bindings given for "mute", the second
    // Ctrl+Alt+M is dropped, then the first two of the remaining three are kept and F9 falls away.
    // Cutting to two first would have left only Ctrl+Alt+M. "volumeUp" is absent because it was
    // set to its defaults.
    EXPECT_EQ(bindings.encode(), QStringLiteral(R"({"mute":["Ctrl+Alt+M","MouseBack"],"next":[]})"));
    EXPECT_EQ(KeyBindings::decode(bindings.encode(), ActionTable::actions()).encode(), bindings.encode());
    EXPECT_EQ(bindings.actionFor(parsed("MouseBack")), "mute");
    EXPECT_EQ(bindings.actionFor(parsed("N")), QString());

    // One binding on two actions: the first in the table runs, and both name the conflict.
    bindings.set("stop", {parsed("Space")});
    // The result follows the order of the table, not the order of the set() calls.
    EXPECT_EQ(bindings.actionsFor(parsed("Space")), (QStringList{"playPause", "stop"}));
    EXPECT_EQ(bindings.actionFor(parsed("Space")), "playPause");
    EXPECT_EQ(bindings.conflicts("stop"), QList<Binding>{parsed("Space")});
    EXPECT_EQ(bindings.conflicts("playPause"), QList<Binding>{parsed("Space")});
    EXPECT_TRUE(bindings.conflicts("mute").isEmpty());

    bindings.reset("stop");
    // Conflicts follow the current bindings, so resetting one side clears the conflict on the
    // other too.
    EXPECT_TRUE(bindings.conflicts("playPause").isEmpty());
    bindings.resetAll();
    EXPECT_EQ(bindings.encode(), QString());
    EXPECT_EQ(bindings.actionFor(parsed("N")), "next");
}

TEST(ActionTable, EveryRowIsWholeAndNoDefaultIsOnTwoActions) {
    KeyBindings defaults(ActionTable::actions());
    QStringList ids;
    for (const PlayerAction& action : ActionTable::actions()) {
        SCOPED_TRACE(action.id);
        // Handlers and stored bindings are found by this name, so a repeat would make two rows
        // indistinguishable.
        EXPECT_FALSE(ids.contains(action.name()));
        ids.append(action.name());
        EXPECT_FALSE(action.displayText().isEmpty());
        // A leftover %1 would mean that a placeholder in the text was never filled in.
        EXPECT_FALSE(action.displayText().contains(QLatin1String("%1")));
        // actionFor() returns just the first match, so a default shared by two rows would leave
        // the later one unreachable by that key.
        EXPECT_TRUE(defaults.conflicts(action.name()).isEmpty());
        for (const Binding& binding : action.defaults) {
            EXPECT_FALSE(binding.isNull());
        }
    }
    // The keys the player always answered to are still there.
    for (const auto& [key, id] : std::initializer_list<std::pair<Binding, const char*>>{
             {Binding::key(Qt::Key_Return), "toggleFullScreen"},
             {Binding::key(Qt::Key_Enter), "toggleFullScreen"},
             {Binding::key(Qt::Key_Space), "playPause"},
             {Binding::key(Qt::Key_Left), "backward"},
             {Binding::key(Qt::Key_Right), "forward"},
             {Binding::key(Qt::Key_Up), "volumeUp"},
             {Binding::key(Qt::Key_Down), "volumeDown"},
             {Binding::key(Qt::Key_N, Qt::ControlModifier), "open"},
             {Binding::key(Qt::Key_O, Qt::ControlModifier), "open"},
         }) {
        // The Key_Enter row passes although the defaults of toggleFullScreen hold only Return,
        // because the keypad's Enter counts as the same key.
        EXPECT_EQ(defaults.actionFor(key), id) << key.toString().toStdString();
    }
}

TEST(ActionTable, HandlersRunWhenAvailableAndBindingsFollowThePreferences) {
    ActionTable table(Preferences::shared());
    int ran = 0;
    bool available = false;
    EXPECT_FALSE(table.trigger("mute"));  // no handler yet
    table.setHandler(
        "mute", [&] { ++ran; }, [&] { return available; });
    // A handler alone is not enough: while its availability check returns false, trigger() refuses
    // and the handler does not run.
    EXPECT_FALSE(table.trigger("mute"));
    available = true;
    // Created after the refused calls, so the count of one below belongs to the single successful
    // trigger.
    QSignalSpy triggered(&table, &ActionTable::triggered);
    EXPECT_TRUE(table.trigger("mute"));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(triggered.size(), 1);
    EXPECT_FALSE(table.trigger("noSuchAction"));

    // Stored at once, in the readable form; a write from elsewhere (tovalu-prefs) is followed.
    QSignalSpy changed(&table, &ActionTable::bindingsChanged);
    table.setBindings("mute", {parsed("Ctrl+Alt+M")});
    EXPECT_EQ(Preferences::shared().shortcuts.get(), QStringLiteral(R"({"mute":["Ctrl+Alt+M"]})"));
    EXPECT_EQ(table.actionFor(parsed("Ctrl+Alt+M")), "mute");
    // Written straight to the preference, past the table. The new value replaces the earlier
    // bindings of "mute", so Ctrl+Alt+M no longer finds anything.
    Preferences::shared().shortcuts.set(QStringLiteral(R"({"mute":["MouseForward"]})"));
    EXPECT_EQ(table.actionFor(parsed("MouseForward")), "mute");
    EXPECT_EQ(table.actionFor(parsed("Ctrl+Alt+M")), QString());
    // At least one signal for each of the two changes; the exact number is not fixed.
    EXPECT_GE(changed.size(), 2);

    table.resetAllBindings();
    EXPECT_EQ(Preferences::shared().shortcuts.get(), QString());
    EXPECT_EQ(table.actionFor(parsed("M")), "mute");
    // tovalu-prefs refuses what is not even an object.
    EXPECT_TRUE(Preferences::problem(KeyName::shortcuts, QStringLiteral("[\"M\"]")).has_value());
    // problem() returns a value only when it refuses, so an action with no bindings is acceptable
    // input.
    EXPECT_FALSE(Preferences::problem(KeyName::shortcuts, QStringLiteral(R"({"mute":[]})")).has_value());
}

TEST(ActionTable, TheReadmeListsTheDefaultKeysOfTheTable) {
    QFile readme(QStringLiteral(TOVALU_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The begin marker includes its newline and the end marker has none before it, so the compared
    // text starts on the line after the first marker and keeps its own last newline. The file is
    // opened without newline translation, so line endings count too.
    const QString begin = QStringLiteral("<!-- keys: begin -->\n");
    const QString end = QStringLiteral("<!-- keys: end -->");
    const qsizetype from = text.indexOf(begin);
    const qsizetype to = text.indexOf(end);
    ASSERT_TRUE(from >= 0 && to > from) << "README.md has no generated key list between its markers";
    // With the begin marker at 100 and the end marker at 200, the 21 characters of the begin
    // marker are skipped and 79 are taken from position 121.
    const QString listed = text.mid(from + begin.size(), to - from - begin.size());
    EXPECT_EQ(listed.toStdString(), ActionTable::defaultKeysMarkdown().toStdString())
        << "The README's key list differs from the table: regenerate it with\n"
           "  build/tools/keylist/tovalu-keylist --update README.md";
}

TEST(ActionTable, TheSessionsRowsStepWithinTheirRanges) {
    PlaybackSession session(PlayerServices::shared());
    ActionTable* actions = session.actions();
    Preferences& preferences = Preferences::shared();
    QSignalSpy notices(&session, &PlaybackSession::notice);
    struct Case {
        const char* what;
        const char* id;
        int times;
        // Run after the row's triggers, so it reads the preferences and the session as they are
        // then.
        std::function<bool()> holds;
        QString notice;  // the last one told, empty for none
    };
    // The starting point for the volume rows: muting goes from 40 to 0, unmuting back to 40, and
    // one step up gives 45.
    session.setVolume(40);
    const Case cases[] = {
        {"faster by a quarter", "speedUp", 1, [&] { return preferences.playerSpeed.get() == 1.25; },
         "播放速度 1.25×"},
        {"never past the fastest", "speedUp", 12, [&] { return preferences.playerSpeed.get() == 3.0; },
         "播放速度 3×"},
        {"back to normal", "speedReset", 1, [&] { return preferences.playerSpeed.get() == 1.0; },
         "播放速度 1×"},
        {"never below the slowest", "speedDown", 5, [&] { return preferences.playerSpeed.get() == 0.5; },
         "播放速度 0.5×"},
        {"the danmaku a second later", "danmakuOffsetForward", 1,
         [&] { return preferences.danmakuOffsetTime.get() == 1; }, "弹幕偏移 1 秒"},
        {"and earlier, past zero", "danmakuOffsetBack", 3,
         [&] { return preferences.danmakuOffsetTime.get() == -2; }, "弹幕偏移 -2 秒"},
        {"mute", "mute", 1, [&] { return session.volume() == 0 && preferences.playerVolume.get() == 0; }, ""},
        {"unmute to where it was", "mute", 1, [&] { return session.volume() == 40; }, ""},
        {"a step is five", "volumeUp", 1, [&] { return session.volume() == 45; }, ""},
        {"hide the danmaku", "toggleDanmaku", 1, [&] { return !preferences.isShowDanmaku.get(); },
         "弹幕已隐藏"},
        {"show them", "toggleDanmaku", 1, [&] { return preferences.isShowDanmaku.get(); }, "弹幕已显示"},
    };
    // The rows build on each other and must stay in order. Speed starts at 1, so one step gives
    // 1.25, and twelve more would reach 4.25 but stop at 3. The offset goes from 0 to 1, then
    // three back to -2. Quarter steps are exact in binary, which is why the rows can compare
    // speeds with ==.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, so a row that expects no notice cannot pick up the previous one's.
        notices.clear();
        for (int i = 0; i < c.times; ++i) {
            // Must succeed at the limit as well: a step that can go no further still counts as
            // run.
            EXPECT_TRUE(actions->trigger(QString::fromLatin1(c.id)));
        }
        EXPECT_TRUE(c.holds());
        EXPECT_EQ(notices.isEmpty() ? QString() : notices.last().value(0).toString(), c.notice);
    }
    // The offset stops at its end.
    preferences.danmakuOffsetTime.set(500);
    // One more step from 500 would give 501 if the range had no upper end there.
    actions->trigger(QStringLiteral("danmakuOffsetForward"));
    EXPECT_EQ(preferences.danmakuOffsetTime.get(), 500);
}
