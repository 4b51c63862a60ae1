/*
 * Lays the user's own bindings over a table of actions: a lookup takes an action's custom list if
 * there is one and its defaults otherwise. Both stored text and direct changes go through set(),
 * which trims a list and forgets it when it equals the defaults, so encode() has only real
 * differences to write. The lookups by binding are built on the same per-action lookup and walk
 * the table in order, which settles who wins when two actions share a binding.
 */
#include "session/KeyBindings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/Diagnostic.h"
#include "support/LogCategories.h"

namespace {

// The result points into the caller's vector, so it holds only while that vector is neither
// changed nor destroyed. Null for an unknown id.
const PlayerAction* findAction(const std::vector<PlayerAction>& actions, const QString& id) {
    for (const PlayerAction& action : actions) {
        if (id == QLatin1String(action.id)) {
            return &action;
        }
    }
    return nullptr;
}

QList<Binding> defaultsOf(const PlayerAction& action) {
    return QList<Binding>(action.defaults.begin(), action.defaults.end());
}

void dropped(const QString& why) {
    writeDiagnostic(lcSession(), QStringLiteral("读取 shortcuts 失败 error: ") + why);
}

}  // namespace

// The table is kept by address, not copied: it must outlive this object and its copies.
KeyBindings::KeyBindings(const std::vector<PlayerAction>& actions) : actions_(&actions) {}

KeyBindings KeyBindings::decode(const QString& stored, const std::vector<PlayerAction>& actions) {
    KeyBindings bindings(actions);
    if (stored.trimmed().isEmpty()) {
        return bindings;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8(), &error);
    // Text that fails to parse yields a null document, which is no object either, so broken JSON
    // and a valid array both end here with the defaults.
    if (!document.isObject()) {
        dropped(QStringLiteral("保存的值不是 JSON 对象，按默认值处理"));
        return bindings;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!findAction(actions, it.key())) {
            dropped(QStringLiteral("没有名为 “%1” 的操作，已忽略").arg(it.key()));
            continue;
        }
        if (!it.value().isArray()) {
            dropped(QStringLiteral("“%1” 的快捷键不是数组，已忽略").arg(it.key()));
            continue;
        }
        QList<Binding> list;
        for (const QJsonValue& value : it.value().toArray()) {
            const std::optional<Binding> binding =
                value.isString() ? Binding::parse(value.toString()) : std::nullopt;
            if (!binding) {
                // A JSON document can't hold a bare number, so the value is wrapped in an array
                // and the brackets are cut off again: 5 becomes [5], then 5.
                const QString text =
                    value.isString()
                        ? value.toString()
                        : QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
                              .mid(1)
                              .chopped(1);
                dropped(QStringLiteral("无法识别 “%1” 的快捷键 “%2”，已忽略").arg(it.key(), text));
                continue;
            }
            list.append(*binding);
        }
        bindings.set(it.key(), list);
    }
    return bindings;
}

QString KeyBindings::encode() const {
    if (custom_.isEmpty()) {
        return {};
    }
    QJsonObject object;
    for (const PlayerAction& action : *actions_) {
        const auto it = custom_.constFind(action.name());
        if (it == custom_.constEnd()) {
            continue;
        }
        QJsonArray list;
        for (const Binding& binding : *it) {
            list.append(binding.toString());
        }
        object.insert(action.name(), list);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QList<Binding> KeyBindings::bindings(const QString& id) const {
    // An empty custom list is returned as it is. Falling back to the defaults here would bind an
    // action again that the user had unbound.
    if (const auto it = custom_.constFind(id); it != custom_.constEnd()) {
        return *it;
    }
    const PlayerAction* action = findAction(*actions_, id);
    return action ? defaultsOf(*action) : QList<Binding>{};
}

void KeyBindings::set(const QString& id, const QList<Binding>& bindings) {
    const PlayerAction* action = findAction(*actions_, id);
    if (!action) {
        return;
    }
    QList<Binding> kept;
    for (const Binding& binding : bindings) {
        // The first distinct bindings win: A, A, B, C is kept as A, B.
        if (!binding.isNull() && !kept.contains(binding) && kept.size() < kMaxPerAction) {
            kept.append(binding);
        }
    }
    // The comparison minds order, so the default bindings in another order count as a custom list.
    if (kept == defaultsOf(*action)) {
        custom_.remove(id);
    } else {
        custom_.insert(id, kept);
    }
}

QString KeyBindings::actionFor(const Binding& binding) const {
    const QStringList all = actionsFor(binding);
    return all.isEmpty() ? QString() : all.first();
}

QStringList KeyBindings::actionsFor(const Binding& binding) const {
    QStringList ids;
    if (binding.isNull()) {
        return ids;
    }
    for (const PlayerAction& action : *actions_) {
        if (bindings(action.name()).contains(binding)) {
            ids.append(action.name());
        }
    }
    return ids;
}

QList<Binding> KeyBindings::conflicts(const QString& id) const {
    QList<Binding> shared;
    for (const Binding& binding : bindings(id)) {
        // The count includes id itself, so only a second action makes a conflict.
        if (actionsFor(binding).size() > 1) {
            shared.append(binding);
        }
    }
    return shared;
}
