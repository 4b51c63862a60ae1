#pragma once

#include <QHash>
#include <QObject>
#include <functional>
#include <vector>

#include "session/Binding.h"
#include "session/KeyBindings.h"
#include "session/PlayerAction.h"

class Preferences;

// Every command of the player, one row each (actions()), with the handler its owner gave it and
// the bindings the user has. The menus, the keys and the mouse over the screen, and the
// desktop bus all run a command through trigger(), so that a row is all a new command needs.
//
// The session gives the handlers of playback, the volume, the speed and the danmaku; the screen
// those that show something (full screen, panels, the file dialog); the application its own
// (preferences, quit, the library). A later handler for an id replaces the earlier one.
//
// The bindings are read from the preferences ("shortcuts") and follow them, whoever writes
// them (the 快捷键 panel, tovalu-prefs while the player runs).
//
// Everything runs on the GUI thread.
class ActionTable final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void()>;
    using Availability = std::function<bool()>;

    // The steps the rows take.
    static constexpr int kShortJumpValue = 5;  // seconds, Left and Right
    static constexpr int kFineJumpValue = 1;   // seconds, Shift+Left and Shift+Right
    static constexpr int kVolumeStep = 5;      // percent, Up, Down and the wheel
    static constexpr double kRateStep = 0.25;
    static constexpr int kOffsetStep = 1;  // seconds of danmaku offset

    explicit ActionTable(Preferences& preferences, QObject* parent = nullptr);
    ~ActionTable() override;

    // The rows in the order menus, the panel and the key list show them. Read first with a
    // QGuiApplication: the standard keys (Open, HelpContents) are the platform's.
    static const std::vector<PlayerAction>& actions();
    static const PlayerAction* find(const QString& id);
    // The default keys as a Markdown table, grouped: what the README shows.
    static QString defaultKeysMarkdown();

    // available, when given, says whether the action means something now (leaving full screen
    // outside it does not); a key or button bound to it then goes on to whatever is under it.
    void setHandler(const QString& id, Handler handler, Availability available = {});
    bool hasHandler(const QString& id) const { return handlers_.contains(id); }
    bool isAvailable(const QString& id) const;
    // Runs the action; false when there is none of that id, no handler, or it is unavailable.
    bool trigger(const QString& id);

    const KeyBindings& bindings() const { return bindings_; }
    // The action that runs for binding, empty when none.
    QString actionFor(const Binding& binding) const { return bindings_.actionFor(binding); }
    // Stored at once; bindingsChanged follows.
    void setBindings(const QString& id, const QList<Binding>& bindings);
    void resetBindings(const QString& id);
    void resetAllBindings();

signals:
    void bindingsChanged();
    void triggered(const QString& id);

private:
    struct Entry {
        Handler handler;
        Availability available;
    };
    void reload();
    void store(const KeyBindings& bindings);

    Preferences& preferences_;
    KeyBindings bindings_;
    QHash<QString, Entry> handlers_;
};
