/*
 * Builds the command rows once and joins two things to their ids: handlers given through
 * setHandler() and bindings read from the preferences. trigger() checks availability, calls the
 * handler and then announces it. A change of bindings goes out and back: an edited copy is encoded
 * into the preferences and reload() decodes it again. After construction reload() is the one place
 * that assigns the bindings, so edits made here and elsewhere take the same path.
 */
#include "session/ActionTable.h"

#include <QCoreApplication>
#include <QStringList>

#include "storage/Preferences.h"

namespace {

Binding key(QKeyCombination combination) {
    return Binding::key(combination);
}
Binding key(Qt::Key code) {
    return Binding::key(code);
}
// A platform may have no key for a standard action; the sequence is then empty, with no element 0
// to read, and the result is a null binding.
Binding key(const QKeySequence& standard) {
    return standard.isEmpty() ? Binding() : Binding::key(standard[0]);
}

// QT_TRANSLATE_NOOP only marks the text for the translation tools; groupText() translates when
// asked. Rows must use these constants, not repeat the literal, because defaultKeysMarkdown()
// tells groups apart by pointer.
const char* const kFile = QT_TRANSLATE_NOOP("PlayerActionGroup", "文件");
const char* const kPlayback = QT_TRANSLATE_NOOP("PlayerActionGroup", "播放");
const char* const kDanmaku = QT_TRANSLATE_NOOP("PlayerActionGroup", "弹幕");
const char* const kView = QT_TRANSLATE_NOOP("PlayerActionGroup", "视图");
const char* const kHelp = QT_TRANSLATE_NOOP("PlayerActionGroup", "帮助");

// A new row belongs beside the others of its group. Empty braces mean no default key. A text with
// %1 needs its number as the last field: forward passes 5 and fineForward 1, so one source text
// gives 快进 5 秒 and 快进 1 秒.
std::vector<PlayerAction> makeActions() {
    using A = ActionTable;
    // Linux players' habits, with the keys the player always had kept (Return, Space, the
    // arrows, Ctrl+N beside Ctrl+O).
    return {
        {"open",
         kFile,
         QT_TRANSLATE_NOOP("PlayerAction", "打开…"),
         {key(QKeySequence(QKeySequence::Open)), key(Qt::CTRL | Qt::Key_N)}},
        {"openNetworkLocation",
         kFile,
         QT_TRANSLATE_NOOP("PlayerAction", "打开网络位置…"),
         {key(Qt::CTRL | Qt::Key_L)}},
        {"preferences",
         kFile,
         QT_TRANSLATE_NOOP("PlayerAction", "偏好设置"),
         {key(Qt::CTRL | Qt::Key_Comma)}},
        {"quit", kFile, QT_TRANSLATE_NOOP("PlayerAction", "退出"), {key(Qt::CTRL | Qt::Key_Q)}},

        {"playPause", kPlayback, QT_TRANSLATE_NOOP("PlayerAction", "播放/暂停"), {key(Qt::Key_Space)}},
        {"play", kPlayback, QT_TRANSLATE_NOOP("PlayerAction", "播放"), {}},
        {"pause", kPlayback, QT_TRANSLATE_NOOP("PlayerAction", "暂停"), {}},
        {"stop", kPlayback, QT_TRANSLATE_NOOP("PlayerAction", "停止"), {}},
        {"next", kPlayback, QT_TRANSLATE_NOOP("PlayerAction", "下一个"), {key(Qt::Key_N)}},
        {"forward",
         kPlayback,
         QT_TRANSLATE_NOOP("PlayerAction", "快进 %1 秒"),
         {key(Qt::Key_Right)},
         A::kShortJumpValue},
        {"backward",
         kPlayback,
         QT_TRANSLATE_NOOP("PlayerAction", "快退 %1 秒"),
         {key(Qt::Key_Left)},
         A::kShortJumpValue},
        {"fineForward",
         kPlayback,
         QT_TRANSLATE_NOOP("PlayerAction", "快进 %1 秒"),
         {key(Qt::SHIFT | Qt::Key_Right)},
         A::kFineJumpValue},
        {"fineBackward",
         kPlayback,
         QT_TRANSLATE_NOOP("PlayerAction", "快退 %1 秒"),
         {key(Qt::SHIFT | Qt::Key_Left)},
         A::kFineJumpValue},
        {"volumeUp",
         kPlayback,
         QT_TRANSLATE_NOOP("PlayerAction", "增大音量"),
         {key(Qt::Key_Up), Binding::mouse(Binding::Mouse::wheelUp)}},
        {"volumeDown",
         kPlayback,
         QT_TRANSLATE_NOOP("PlayerAction", "减小音量"),
         {key(Qt::Key_Down), Binding::mouse(Binding::Mouse::wheelDown)}},
        {"mute", kPlayback, QT_TRANSLATE_NOOP("PlayerAction", "静音"), {key(Qt::Key_M)}},
        {"speedUp",
         kPlayback,
         QT_TRANSLATE_NOOP("PlayerAction", "加快播放速度"),
         {key(Qt::CTRL | Qt::Key_Up)}},
        {"speedDown",
         kPlayback,
         QT_TRANSLATE_NOOP("PlayerAction", "减慢播放速度"),
         {key(Qt::CTRL | Qt::Key_Down)}},
        {"speedReset",
         kPlayback,
         QT_TRANSLATE_NOOP("PlayerAction", "恢复正常速度"),
         {key(Qt::CTRL | Qt::Key_0)}},
        {"playList", kPlayback, QT_TRANSLATE_NOOP("PlayerAction", "选集…"), {}},
        {"mediaSettings", kPlayback, QT_TRANSLATE_NOOP("PlayerAction", "视频设置…"), {}},

        {"toggleDanmaku", kDanmaku, QT_TRANSLATE_NOOP("PlayerAction", "显示弹幕"), {key(Qt::Key_D)}},
        {"danmakuOffsetBack",
         kDanmaku,
         QT_TRANSLATE_NOOP("PlayerAction", "弹幕偏移 -%1 秒"),
         {key(Qt::Key_Z)},
         A::kOffsetStep},
        {"danmakuOffsetForward",
         kDanmaku,
         QT_TRANSLATE_NOOP("PlayerAction", "弹幕偏移 +%1 秒"),
         {key(Qt::Key_X)},
         A::kOffsetStep},
        {"danmakuSettings", kDanmaku, QT_TRANSLATE_NOOP("PlayerAction", "弹幕设置…"), {}},
        {"blockList", kDanmaku, QT_TRANSLATE_NOOP("PlayerAction", "屏蔽设置…"), {}},
        {"rematch", kDanmaku, QT_TRANSLATE_NOOP("PlayerAction", "重新匹配弹幕"), {key(Qt::CTRL | Qt::Key_M)}},
        {"loadDanmaku", kDanmaku, QT_TRANSLATE_NOOP("PlayerAction", "加载本地弹幕…"), {}},
        {"danmakuSources",
         kDanmaku,
         QT_TRANSLATE_NOOP("PlayerAction", "弹幕来源…"),
         {key(Qt::CTRL | Qt::SHIFT | Qt::Key_D)}},

        {"toggleFullScreen",
         kView,
         QT_TRANSLATE_NOOP("PlayerAction", "全屏"),
         {key(Qt::Key_F), key(Qt::Key_F11), key(Qt::Key_Return)}},
        {"leaveFullScreen", kView, QT_TRANSLATE_NOOP("PlayerAction", "退出全屏"), {key(Qt::Key_Escape)}},
        {"screenshot", kView, QT_TRANSLATE_NOOP("PlayerAction", "截图"), {key(Qt::Key_S)}},
        {"screenshotWithDanmaku",
         kView,
         QT_TRANSLATE_NOOP("PlayerAction", "截图（含弹幕）"),
         {key(Qt::SHIFT | Qt::Key_S)}},
        {"library",
         kView,
         QT_TRANSLATE_NOOP("PlayerAction", "媒体库"),
         {key(Qt::CTRL | Qt::SHIFT | Qt::Key_L)}},

        {"keyList",
         kHelp,
         QT_TRANSLATE_NOOP("PlayerAction", "按键列表"),
         {key(Qt::Key_Question), key(QKeySequence(QKeySequence::HelpContents))}},
        {"shortcuts",
         kHelp,
         QT_TRANSLATE_NOOP("PlayerAction", "快捷键…"),
         {key(Qt::CTRL | Qt::SHIFT | Qt::Key_K)}},
    };
}

}  // namespace

QString PlayerAction::displayText() const {
    const QString translated = QCoreApplication::translate("PlayerAction", text);
    // The number goes in after translation, so one translated text serves several step sizes. 0
    // stands for no number: arg() on a text without a place marker makes Qt print a warning.
    return textArgument != 0 ? translated.arg(textArgument) : translated;
}

QString PlayerAction::groupText() const {
    // A context of their own: 播放 is a group and an action.
    return QCoreApplication::translate("PlayerActionGroup", group);
}

ActionTable::ActionTable(Preferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences), bindings_(actions()) {
    // Takes over what the user stored. A bindingsChanged emitted here reaches no one, as nothing
    // can be connected yet, so owners read bindings() after construction.
    reload();
    connect(&preferences_, &Preferences::changed, this, [this](KeyName key) {
        if (key == KeyName::shortcuts) {
            reload();
        }
    });
}

ActionTable::~ActionTable() = default;

const std::vector<PlayerAction>& ActionTable::actions() {
    // Built on the first call and left unchanged afterwards, so the pointers find() hands out stay
    // valid while the program runs.
    static const std::vector<PlayerAction> all = makeActions();
    return all;
}

const PlayerAction* ActionTable::find(const QString& id) {
    for (const PlayerAction& action : actions()) {
        if (id == QLatin1String(action.id)) {
            return &action;
        }
    }
    return nullptr;
}

QString ActionTable::defaultKeysMarkdown() {
    QString text;
    const char* group = nullptr;
    for (const PlayerAction& action : actions()) {
        // Compares addresses, not text: a table starts whenever the pointer changes, so a group
        // with its rows split up would get two tables.
        if (group != action.group) {
            group = action.group;
            if (!text.isEmpty()) {
                text += QLatin1Char('\n');
            }
            text += QStringLiteral("| %1 | | |\n|---|---|---|\n").arg(QString::fromUtf8(group));
        }
        QStringList keys;
        for (const Binding& binding : action.defaults) {
            keys.append(QStringLiteral("`%1`").arg(binding.toString()));
        }
        // The source text is used untranslated, so the table does not depend on the language the
        // player runs in.
        const QString source = QString::fromUtf8(action.text);
        // One arg() call fills the three cells, so a % inside one of them is not taken for a
        // marker. A row without defaults gets an empty last cell.
        text += QStringLiteral("| %1 | `%2` | %3 |\n")
                    .arg(action.textArgument != 0 ? source.arg(action.textArgument) : source, action.name(),
                         keys.join(QStringLiteral(" ")));
    }
    return text;
}

void ActionTable::setHandler(const QString& id, Handler handler, Availability available) {
    // An id without a row is dropped silently, so handlers_ holds only ids that find() knows.
    if (!find(id)) {
        return;
    }
    handlers_.insert(id, Entry{std::move(handler), std::move(available)});
}

bool ActionTable::isAvailable(const QString& id) const {
    const auto it = handlers_.constFind(id);
    // Without an availability function the action counts as available. An empty handler can be
    // stored, so hasHandler() may be true while this is false.
    return it != handlers_.constEnd() && it->handler && (!it->available || it->available());
}

bool ActionTable::trigger(const QString& id) {
    if (!isAvailable(id)) {
        return false;
    }
    // A copy: the handler may replace itself.
    const Handler handler = handlers_.value(id).handler;
    handler();
    // Emitted after the handler has returned, so listeners see the state it left.
    emit triggered(id);
    return true;
}

void ActionTable::setBindings(const QString& id, const QList<Binding>& bindings) {
    // Edits a copy: reload() compares what it reads with bindings_, so changing bindings_ in place
    // would make the two equal and bindingsChanged would not be emitted.
    KeyBindings next = bindings_;
    next.set(id, bindings);
    store(next);
}

void ActionTable::resetBindings(const QString& id) {
    KeyBindings next = bindings_;
    next.reset(id);
    store(next);
}

void ActionTable::resetAllBindings() {
    KeyBindings next = bindings_;
    next.resetAll();
    store(next);
}

// When the announcement has already reloaded, the direct reload() at the end finds equal encodings
// and emits nothing, so listeners hear of a change once.
void ActionTable::store(const KeyBindings& bindings) {
    const QString encoded = bindings.encode();
    // An empty encoding removes the entry instead of storing an empty text.
    if (encoded.isEmpty()) {
        preferences_.store().remove(persistedKey(KeyName::shortcuts));
    } else {
        preferences_.shortcuts.set(encoded);
    }
    // The store's announcement reloads; a store that refused leaves what was read.
    reload();
}

void ActionTable::reload() {
    KeyBindings read = KeyBindings::decode(preferences_.shortcuts.get(), actions());
    // Must be worked out before the assignment below, which makes the two the same.
    const bool same = read.encode() == bindings_.encode();
    bindings_ = read;
    // Emitted last, so that slots calling bindings() or actionFor() get the new ones.
    if (!same) {
        emit bindingsChanged();
    }
}
