// The keys, the mouse and the 快捷键 panel of the player screen, through the table of actions.
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "PlayerViewControllerFixture.h"
#include "player/PlayerKeyHandler.h"
#include "player/shortcuts/BindingRecorder.h"
#include "player/shortcuts/ShortcutModel.h"
#include "player/shortcuts/ShortcutsViewController.h"
#include "player/ui/KeyListOverlay.h"
#include "session/ActionTable.h"
#include "ui/Slider.h"

using namespace tovalu::test;

namespace {

// A text that does not parse becomes a default Binding instead of an error here, so a mistyped
// literal shows up only in the expectation that depends on it.
Binding parsed(const char* text) {
    return Binding::parse(QString::fromUtf8(text)).value_or(Binding());
}

// Sends the press alone, with no release after it, so whatever reacts must react to the press. The
// button is passed twice: once as the one that changed, once as the set now held down. sendEvent
// delivers before it returns, which lets the caller check the effect on its next line and lets the
// event live on the stack.
void press(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at = widget->rect().center();
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The angle is in eighths of a degree, so 120 is one 15-degree notch of an ordinary wheel;
// positive x is a turn to the left, positive y a turn up. The pixel delta stays empty and no
// scroll phase is given, as with a plain mouse rather than a touchpad.
void turn(QWidget* widget, QPoint angle) {
    const QPointF at = widget->rect().center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

TEST_F(PlayerViewControllerTest, KeysButtonsAndTheWheelRunTheActionsTheyAreBoundTo) {
    PlaybackSession* session = controller->session();
    ActionTable* actions = controller->actions();
    // The starting point for the volumes below: muting gives 0, unmuting returns to 60, and the
    // two steps of five lead to 65 and 70.
    session->setVolume(60);
    QStringList ran;
    // These three get handlers that only note their id, while mute and the volume steps keep their
    // own and are checked through the volume. The id is captured by value because the loop
    // variable is gone when the handler runs; ran is a local held by reference, so no handler may
    // run after the test body ends.
    for (const char* id : {"next", "fineForward", "stop"}) {
        actions->setHandler(QString::fromLatin1(id), [&ran, id] { ran.append(QString::fromLatin1(id)); });
    }
    // setBindings replaces an action's whole list instead of adding to it, which is why a plain M
    // does nothing in the third case.
    actions->setBindings("mute", {parsed("Ctrl+Alt+M"), parsed("MouseBack")});
    actions->setBindings("next", {parsed("MouseForward")});
    actions->setBindings("fineForward", {parsed("WheelLeft")});
    actions->setBindings("stop", {parsed("MouseMiddle")});

    // Both volume and ran are the state after the input, counted from the start of the table and
    // not from the case before.
    struct Case {
        const char* what;
        std::function<void()> input;
        int volume;
        QStringList ran;
    };
    QWidget* screen = controller.get();
    const Case cases[] = {
        {"the combination mutes",
         [&] { QTest::keyClick(screen, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier); },
         0,
         {}},
        {"the back button gives the volume back", [&] { press(screen, Qt::BackButton); }, 60, {}},
        {"M is no longer bound", [&] { QTest::keyClick(screen, Qt::Key_M); }, 60, {}},
        {"the forward button", [&] { press(screen, Qt::ForwardButton); }, 60, {"next"}},
        {"the middle button", [&] { press(screen, Qt::MiddleButton); }, 60, {"next", "stop"}},
        {"the wheel turned left, one notch",
         [&] {
             turn(screen, {120, 0});
         },
         60,
         {"next", "stop", "fineForward"}},
        {"the wheel turned right is bound to nothing",
         [&] {
             turn(screen, {-120, 0});
         },
         60,
         {"next", "stop", "fineForward"}},
        {"the wheel up still steps the volume",
         [&] {
             turn(screen, {0, 120});
         },
         65,
         {"next", "stop", "fineForward"}},
        {"Up steps by five",
         [&] { QTest::keyClick(screen, Qt::Key_Up); },
         70,
         {"next", "stop", "fineForward"}},
    };
    // Nothing is reset between cases, so their order matters: the back button can only give 60
    // back because the case before it muted. A case put in the middle changes what the later ones
    // must expect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.input();
        EXPECT_EQ(session->volume(), c.volume);
        EXPECT_EQ(ran, c.ran);
    }
    // The bar's slider follows the volume.
    EXPECT_DOUBLE_EQ(controller->uiView()->bottomView()->volumeSlider()->doubleValue(), 70);

    // A text field keeps its plain keys; its Ctrl combinations are still the player's.
    auto* field = new QLineEdit(screen);
    field->show();
    field->setFocus();
    EXPECT_TRUE(field->testAttribute(Qt::WA_InputMethodEnabled));
    // Up would have made it 75 had the key reached the player.
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(session->volume(), 70);
    QTest::keyClick(field, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(session->volume(), 0);
    delete field;

    // Esc outside full screen is not the player's; Tab always is, and does nothing.
    PlayerKeyHandler* keys = controller->keyHandler();
    EXPECT_FALSE(keys->handleKey(Qt::Key_Escape));
    EXPECT_TRUE(keys->handleKey(Qt::Key_Tab));
    // While a binding is recorded, the keys are the recorder's.
    keys->setSuspended(true);
    // The volume is still muted from the text field's check, so a combination that got through
    // would unmute it; staying at 0 shows that the key was held back.
    QTest::keyClick(screen, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(session->volume(), 0);
    keys->setSuspended(false);
}

TEST_F(PlayerViewControllerTest, TheKeyListShowsTheBindingsOverThePicture) {
    // Changed before the list is opened, so the row expected below proves that the list shows the
    // current binding and not the default M.
    controller->actions()->setBindings("mute", {parsed("Ctrl+Alt+M")});
    QTest::keyClick(controller.get(), Qt::Key_Question, Qt::ShiftModifier);
    KeyListOverlay* overlay = controller->keyListOverlay();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), controller->rect());
    QStringList rows;
    QStringList titles;
    for (const KeyListOverlay::Group& group : overlay->groups()) {
        titles << group.title;
        for (const KeyListOverlay::Row& row : group.rows) rows << row.keys + " = " + row.text;
    }
    // The groups are compared in full and in order, the rows below only by presence, so a new
    // action in an existing group does not break this test.
    EXPECT_EQ(titles, (QStringList{"文件", "播放", "弹幕", "视图", "帮助", "鼠标"}));
    for (const char* row : {"Ctrl+Alt+M = 静音", "F / F11 / Return = 全屏", "Up / 滚轮向上 = 增大音量",
                            "? / F1 = 按键列表", "双击画面 = 全屏"}) {
        EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row << "\n" << rows.join('\n').toStdString();
    }
    // Actions without a binding are left out.
    EXPECT_FALSE(rows.join('\n').contains(QStringLiteral("= 停止")));
    // Esc closes it before it would leave full screen; F1 opens it again and closes it.
    QTest::keyClick(controller.get(), Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
    QTest::keyClick(controller.get(), Qt::Key_F1);
    EXPECT_TRUE(overlay->isVisible());
    QTest::keyClick(controller.get(), Qt::Key_F1);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(PlayerViewControllerTest, ThePanelRecordsResolvesConflictsAndResets) {
    ActionTable* actions = controller->actions();
    controller->presentShortcutsPanel();
    ShortcutsViewController* panel = nullptr;
    // The panel is looked up again on each try, since it may not exist or be visible at once; the
    // assertion also guards the pointer used from here on.
    ASSERT_TRUE(waitUntil([&] {
        panel = controller->findChild<ShortcutsViewController*>();
        return panel && panel->isVisible();
    }));
    ShortcutModel* model = panel->model();
    // Rows are found by action id, so reordering the table does not disturb the test.
    const int mute = model->rowOf("mute");
    EXPECT_EQ(model->data(model->index(mute, ShortcutModel::action)).toString(), "静音");
    EXPECT_EQ(model->data(model->index(mute, ShortcutModel::first)).toString(), "M");

    // A key on its way to the first slot: the screen's keys wait while the panel listens.
    panel->selectSlot("mute", ShortcutModel::first);
    // The spy has to exist before the click: the two signals expected are the start of the
    // recording and its end, which the accepted key brings about by itself.
    QSignalSpy recording(panel, &ShortcutsViewController::recordingChanged);
    panel->onClickRecord();
    ASSERT_TRUE(panel->recorder()->isRecording());
    QTest::keyClick(panel->recorder(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(panel->recorder()->isRecording());
    EXPECT_EQ(recording.size(), 2);
    EXPECT_EQ(actions->bindings().bindings("mute"), QList<Binding>{parsed("Ctrl+Alt+M")});

    // A side button in the second slot.
    panel->selectSlot("mute", ShortcutModel::second);
    panel->onClickRecord();
    press(panel->recorder(), Qt::BackButton);
    EXPECT_EQ(actions->bindings().bindings("mute"),
              (QList<Binding>{parsed("Ctrl+Alt+M"), parsed("MouseBack")}));
    // The exact text is compared: it holds mute alone, as the other actions have not been changed,
    // with its slots in order.
    EXPECT_EQ(Preferences::shared().shortcuts.get(),
              QStringLiteral(R"({"mute":["Ctrl+Alt+M","MouseBack"]})"));

    // Space is 播放/暂停's: named, and taken only on 替换.
    panel->selectSlot("mute", ShortcutModel::first);
    // Handed over directly, without recording. While the conflict is open nothing has changed:
    // Space still runs playPause.
    panel->take(parsed("Space"));
    EXPECT_TRUE(panel->conflictLabel()->isVisible());
    EXPECT_TRUE(panel->conflictLabel()->text().contains(QStringLiteral("播放/暂停")));
    EXPECT_EQ(actions->actionFor(parsed("Space")), "playPause");
    panel->onClickCancelConflict();
    EXPECT_FALSE(panel->conflictLabel()->isVisible());
    EXPECT_EQ(actions->actionFor(parsed("Space")), "playPause");
    // Cancelling dropped the first attempt, so the binding is offered again before it can be
    // replaced.
    panel->take(parsed("Space"));
    panel->replaceButton()->click();
    // Replacing moves the binding: playPause is left with none, while mute swaps Ctrl+Alt+M for
    // Space in its first slot and keeps MouseBack in its second.
    EXPECT_EQ(actions->actionFor(parsed("Space")), "mute");
    EXPECT_TRUE(actions->bindings().bindings("playPause").isEmpty());
    EXPECT_EQ(actions->bindings().bindings("mute"), (QList<Binding>{parsed("Space"), parsed("MouseBack")}));

    // A conflict stored from elsewhere is shown in red until one side changes.
    Preferences::shared().shortcuts.set(QStringLiteral(R"({"stop":["N"]})"));
    const int stop = model->rowOf("stop");
    // Checks only that the cell is given a colour of its own, not which one.
    EXPECT_TRUE(model->data(model->index(stop, ShortcutModel::first), Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model->hasConflicts());
    EXPECT_TRUE(model->data(model->index(stop, ShortcutModel::first), Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("下一个")));

    // 恢复默认 for one, then for all.
    panel->selectSlot("stop", ShortcutModel::first);
    // With stop back to its default, N belongs to next alone and the conflict is gone.
    panel->onClickReset();
    EXPECT_FALSE(model->hasConflicts());
    panel->selectSlot("next", ShortcutModel::first);
    panel->onClickClear();
    // An empty list is a state of its own, not a return to the default: N comes back to next only
    // with the reset of all.
    EXPECT_TRUE(actions->bindings().bindings("next").isEmpty());
    panel->onClickResetAll();
    EXPECT_EQ(Preferences::shared().shortcuts.get(), QString());
    EXPECT_EQ(actions->actionFor(parsed("N")), "next");
    EXPECT_EQ(actions->actionFor(parsed("Space")), "playPause");
}
