#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <type_traits>

#include "storage/Preferences.h"

// One row of a settings panel (SettingTableViewController): the cell that shows it, its title,
// where its value is kept, how the value is shown and what happens once a change is stored.
// A panel is a list of rows built with the factories below, e.g.
//
//     SettingRow::toggle(tr("弹幕开关"), preferences.isShowDanmaku,
//                        SettingRow::tell(this, &Delegate::danmakuSettingDidChangeShowDanmaku))
//
// Values travel as double whatever the preference keeps (toggles carry 0 or 1). The row's value
// is read through its binding every time the table builds the row. On a user change the panel
// stores the value through the binding, which gives back the value as kept; the cell then shows
// that value and the row's reaction receives it.
struct SettingRow {
    enum class Type {
        slider,         // SliderTableViewCell: title, slider, formatted current, minimum and maximum
        stepper,        // StepTableViewCell: title, value label, up and down arrows
        toggle,         // SwitchTableViewCell: a check box that carries the title
        detailToggle,   // SwitchDetailTableViewCell: title, a fixed grey detail line, a switch
        choice,         // SheetTableViewCell: title and a pop-up list
        command,        // TitleTableViewCell: a title that acts on a click
        detailCommand,  // TitleDetailTableViewCell: title and a summary; acts on a click
    };

    using Getter = std::function<double()>;
    // Stores a value and gives it back as stored.
    using Setter = std::function<double(double)>;
    using Formatter = std::function<QString(double)>;
    // Called after a change is stored, with the value as stored (for a choice: the picked index).
    using Reaction = std::function<void(double)>;
    using Action = std::function<void()>;

    // Where a value lives: a preference (read at every use, never cached here) or a pair of
    // callbacks. A preference must outlive the row.
    struct Binding {
        Getter get;
        Setter set;

        Binding(Getter get, Setter set) : get(std::move(get)), set(std::move(set)) {}
        template <class T>
        Binding(StoreWrapper<T>& preference);  // NOLINT: implicit on purpose

        // The same binding whose reads are raised to `floor` (what is stored is left as it is).
        Binding atLeast(double floor) const;
    };

    // What a choice row lists, read each time the row is built. `pick` keeps the list it was built
    // with; it gives false when the pick changed nothing, and the row is then left as it is.
    // Otherwise the table is built again and the reaction runs.
    struct Choices {
        QStringList titles;
        std::optional<QString> selected;
        std::function<bool(int index)> pick;
    };

    Type type = Type::command;
    QString title;
    double height = 40;
    // Slider and stepper range; snapping step of a slider (0: none).
    double minValue = 0;
    double maxValue = 0;
    unsigned step = 0;
    // A slider that reports while its thumb moves rather than on release.
    bool continuous = false;
    // Values are truncated toward zero before they are stored.
    bool wholeNumbers = false;
    Getter get;
    Setter set;
    // Text of a slider's three value labels, of a stepper's value label. Unset: "%.1f".
    Formatter format;
    // Grey line of a detailToggle.
    QString detail;
    // Grey line of a detailCommand, read each time the row is built.
    std::function<QString()> summary;
    std::function<Choices()> choices;
    Reaction didChange;
    // Run on a click on the row.
    Action action;

    // Height 80: a slider over minValue…maxValue.
    static SettingRow slider(QString title, double minValue, double maxValue, Binding binding,
                             Reaction didChange = {});
    // Height 40: a stepper over minValue…maxValue with a value label.
    static SettingRow stepper(QString title, double minValue, double maxValue, Binding binding,
                              Formatter format, Reaction didChange = {});
    // Height 40: a check box titled `title`.
    static SettingRow toggle(QString title, Binding binding, Reaction didChange = {});
    // Height 70: a switch with a title and a detail line.
    static SettingRow detailToggle(QString title, QString detail, Binding binding, Reaction didChange = {});
    // Height 40: a pop-up list.
    static SettingRow choice(QString title, std::function<Choices()> choices, Reaction didChange = {});
    // Height 40: a title acting on a click.
    static SettingRow command(QString title, Action action);
    // Height 70: a title and a summary, acting on a click.
    static SettingRow detailCommand(QString title, std::function<QString()> summary, Action action);

    // Modifiers for the factories' results.
    SettingRow& snapping(unsigned snapStep);
    SettingRow& reportingContinuously();
    SettingRow& keepingWholeNumbers();
    SettingRow& formattedBy(Formatter formatter);
    SettingRow& withHeight(double rowHeight);

    // A reaction (or action) that calls `call` on `owner->delegate()` when there is a delegate then,
    // with the stored value converted to the call's parameter type, or without it when the call
    // takes none. The owner is the panel; the panel runs its rows only while it lives.
    template <class Owner, class Delegate, class... Args>
    static auto tell(Owner* owner, void (Delegate::*call)(Args...));
};

template <class T>
SettingRow::Binding::Binding(StoreWrapper<T>& preference)
    : get([&preference] { return static_cast<double>(preference.get()); }), set([&preference](double value) {
          const T stored = static_cast<T>(value);
          preference.set(stored);
          return static_cast<double>(stored);
      }) {}

template <class Owner, class Delegate, class... Args>
auto SettingRow::tell(Owner* owner, void (Delegate::*call)(Args...)) {
    static_assert(sizeof...(Args) <= 1, "a delegate call takes the row's value or nothing");
    return [owner, call](auto... value) {
        Delegate* delegate = owner->delegate();
        if (!delegate) return;
        if constexpr (sizeof...(Args) == 0) {
            ((void)value, ...);
            (delegate->*call)();
        } else {
            (delegate->*call)(static_cast<std::decay_t<Args>>(value)...);
        }
    };
}
