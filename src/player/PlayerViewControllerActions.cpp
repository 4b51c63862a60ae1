// The table's rows that the player screen carries out (what shows something: full screen, the
// panels, the file dialog, the list of the keys), and the list of the keys itself.
#include "player/PlayerViewController.h"
#include "player/shortcuts/ShortcutsViewController.h"
#include "player/ui/KeyListOverlay.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUIView.h"
#include "session/ActionTable.h"
#include "ui/Button.h"
#include "ui/Slider.h"

void PlayerViewController::bindActions() {
    ActionTable* a = actions();
    const auto on = [a](const char* id, ActionTable::Handler handler,
                        ActionTable::Availability available = {}) {
        a->setHandler(QString::fromLatin1(id), std::move(handler), std::move(available));
    };
    on("open", [this] { pickFile(); });
    // Only a screen that shows can fill the screen.
    on(
        "toggleFullScreen", [this] { toggleFullScreen(); },
        [this] { return window() && window()->isVisible(); });
    // Esc closes the list of the keys first, then leaves full screen; otherwise it is not ours.
    on(
        "leaveFullScreen",
        [this] {
            if (keyList_ && keyList_->isVisible()) {
                keyList_->hide();
            } else if (window()) {
                window()->showNormal();
            }
        },
        [this] { return (keyList_ && keyList_->isVisible()) || (window() && window()->isFullScreen()); });
    on("playList", [this] { pressBarButton([this] { uiView()->onTouchPlayerList(); }); });
    on("mediaSettings", [this] { pressBarButton([this] { uiView()->onTouchMediaButton(); }); });
    on("danmakuSettings", [this] { pressBarButton([this] { uiView()->onTouchDanmakuButton(); }); });
    on("danmakuSources", [this] { pressBarButton([this] { presentDanmakuSourcesPanel(); }); });
    on("rematch", [this] { searchDanmakuForCurrentFile(); });
    on("loadDanmaku", [this] { danmakuSettingDidSelectLoadDanmaku(); });
    on("keyList", [this] { toggleKeyList(); });
    on("shortcuts", [this] { pressBarButton([this] { presentShortcutsPanel(); }); });
    on("screenshot", [this] { takeScreenshot(); });
    on("screenshotWithDanmaku", [this] { takeScreenshotWithDanmaku(); });
    bindControlBar();
    connect(a, &ActionTable::bindingsChanged, this, [this] {
        if (keyList_ && keyList_->isVisible()) {
            toggleKeyList();
            toggleKeyList();
        }
    });
}

void PlayerViewController::bindControlBar() {
    PlayerUIBottomView* bar = uiView()->bottomView();
    Slider* volume = bar->volumeSlider();
    volume->setDoubleValue(session_->volume());
    connect(volume, &Slider::valueChangedByUser, this,
            [this](double value) { session_->setVolume(static_cast<int>(value + 0.5)); });
    connect(session_, &PlaybackSession::volumeChanged, volume,
            [volume](int value) { volume->setDoubleValue(value); });
    Button* toggle = bar->danmakuSwitch();
    toggle->setChecked(session_->isDanmakuVisible());
    connect(toggle, &Button::clicked, this, [this, toggle] {
        // The switch shows what is, not what the click made of it.
        toggle->setChecked(session_->isDanmakuVisible());
        runAction(QStringLiteral("toggleDanmaku"));
    });
    connect(session_, &PlaybackSession::danmakuVisibleChanged, toggle, &Button::setChecked);
}

void PlayerViewController::runAction(const QString& id) {
    actions()->trigger(id);
}

void PlayerViewController::pressBarButton(const std::function<void()>& press) {
    QPointer<PlayerViewController> self(this);
    // A panel stands over its button: the bars come back first when they were hidden.
    uiView()->showControlView([self, press] {
        if (self) {
            press();
        }
    });
}

void PlayerViewController::presentShortcutsPanel() {
    dismissPresentedPanels();
    auto* panel = new ShortcutsViewController(actions());
    connect(panel, &ShortcutsViewController::recordingChanged, this,
            [this](bool recording) { keys_->setSuspended(recording); });
    connect(panel, &QObject::destroyed, this, [this] { keys_->setSuspended(false); });
    presentPanel(panel, uiView()->bottomView()->mediaSettingButton());
}

KeyListOverlay* PlayerViewController::keyListOverlay() {
    if (!keyList_) {
        keyList_ = new KeyListOverlay(this);
        keyList_->setGeometry(rect());
    }
    return keyList_;
}

void PlayerViewController::toggleKeyList() {
    KeyListOverlay* overlay = keyListOverlay();
    if (overlay->isVisible()) {
        overlay->hide();
        return;
    }
    // The list stands alone over the picture.
    dismissPresentedPanels();
    QList<KeyListOverlay::Group> groups;
    const char* group = nullptr;
    for (const PlayerAction& action : ActionTable::actions()) {
        const QList<Binding> bindings = actions()->bindings().bindings(action.name());
        if (bindings.isEmpty()) {
            continue;
        }
        if (group != action.group) {
            group = action.group;
            groups.append({action.groupText(), {}});
        }
        QStringList keys;
        for (const Binding& binding : bindings) {
            keys.append(binding.displayText());
        }
        groups.last().rows.append({keys.join(QStringLiteral(" / ")), action.displayText()});
    }
    // What no binding says: the mouse over the picture.
    groups.append({tr("鼠标"),
                   {{tr("双击画面"), ActionTable::find(QStringLiteral("toggleFullScreen"))->displayText()},
                    {tr("拖入文件或文件夹"), tr("打开")}}});
    overlay->setGroups(groups);
    overlay->setGeometry(rect());
    overlay->show();
    overlay->raise();
}
