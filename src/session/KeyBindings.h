#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

#include "session/Binding.h"
#include "session/PlayerAction.h"

// The bindings of every action: the table's defaults, and what the user set instead.
//
// Stored under one preference ("shortcuts") as a JSON object of the actions the user changed,
// each with a list of bindings in their stored form:
//     {"next": ["Ctrl+Right", "MouseForward"], "mute": []}
// An empty list unbinds the action. What no longer reads (a binding, an action that is gone, or
// the whole value) is dropped with one diagnostic line each; the rest stays.
//
// The user sets at most kMaxPerAction bindings for an action; a default may have more (the
// full screen keeps Return beside F and F11). One binding on two actions is a conflict: the
// action first in the table runs, and conflicts() names it so the panel can show it.
class KeyBindings {
public:
    static constexpr int kMaxPerAction = 2;

    explicit KeyBindings(const std::vector<PlayerAction>& actions);
    // Reads the stored form over the defaults; the diagnostics go to the session's category.
    static KeyBindings decode(const QString& stored, const std::vector<PlayerAction>& actions);
    // Only what differs from the defaults; empty when nothing does.
    QString encode() const;

    QList<Binding> bindings(const QString& id) const;
    bool isDefault(const QString& id) const { return !custom_.contains(id); }
    // Duplicates go, and what is beyond kMaxPerAction; the defaults again when equal to them.
    void set(const QString& id, const QList<Binding>& bindings);
    void reset(const QString& id) { custom_.remove(id); }
    void resetAll() { custom_.clear(); }

    // The action the binding runs (first in table order); empty when none.
    QString actionFor(const Binding& binding) const;
    // Every action that has the binding, in table order.
    QStringList actionsFor(const Binding& binding) const;
    // The bindings of id that another action has too.
    QList<Binding> conflicts(const QString& id) const;

private:
    const std::vector<PlayerAction>* actions_;
    QHash<QString, QList<Binding>> custom_;
};
