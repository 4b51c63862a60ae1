/*
 * Builds the plain descriptions from which a settings panel makes its cells. Each factory starts
 * from makeRow, which sets type, title and default height, and then fills just the fields its type
 * uses; the others keep their defaults. Rows that edit a value get their getter, setter and
 * reaction through bind. The modifiers adjust a finished row in place and can be chained.
 */
#include "ui/SettingRow.h"

#include <algorithm>
#include <utility>

SettingRow::Binding SettingRow::Binding::atLeast(double floor) const {
    // The getter is copied so that the new binding does not depend on this one, which may be a
    // temporary. With a floor of 0.5, a stored 0.2 reads as 0.5 and a stored 0.7 as 0.7, while
    // setting 0.2 still passes 0.2 on. An unset getter counts as 0 before the floor applies.
    Getter raw = get;
    return Binding([raw, floor] { return std::max(raw ? raw() : 0.0, floor); }, set);
}

namespace {

SettingRow makeRow(SettingRow::Type type, QString title, double height) {
    SettingRow row;
    row.type = type;
    row.title = std::move(title);
    row.height = height;
    return row;
}

void bind(SettingRow& row, SettingRow::Binding binding, SettingRow::Reaction didChange) {
    row.get = std::move(binding.get);
    row.set = std::move(binding.set);
    row.didChange = std::move(didChange);
}

}  // namespace

SettingRow SettingRow::slider(QString title, double minValue, double maxValue, Binding binding,
                              Reaction didChange) {
    SettingRow row = makeRow(Type::slider, std::move(title), 80);
    // The range is taken as given, with no check that the minimum lies below the maximum.
    row.minValue = minValue;
    row.maxValue = maxValue;
    bind(row, std::move(binding), std::move(didChange));
    return row;
}

SettingRow SettingRow::stepper(QString title, double minValue, double maxValue, Binding binding,
                               Formatter format, Reaction didChange) {
    SettingRow row = makeRow(Type::stepper, std::move(title), 40);
    row.minValue = minValue;
    row.maxValue = maxValue;
    // An empty formatter is accepted and leaves the value label to the default text.
    row.format = std::move(format);
    bind(row, std::move(binding), std::move(didChange));
    return row;
}

SettingRow SettingRow::toggle(QString title, Binding binding, Reaction didChange) {
    SettingRow row = makeRow(Type::toggle, std::move(title), 40);
    bind(row, std::move(binding), std::move(didChange));
    return row;
}

SettingRow SettingRow::detailToggle(QString title, QString detail, Binding binding, Reaction didChange) {
    SettingRow row = makeRow(Type::detailToggle, std::move(title), 70);
    row.detail = std::move(detail);
    bind(row, std::move(binding), std::move(didChange));
    return row;
}

// No binding here: get and set stay empty, and storing the picked index is left to the pick
// function inside the Choices.
SettingRow SettingRow::choice(QString title, std::function<Choices()> choices, Reaction didChange) {
    SettingRow row = makeRow(Type::choice, std::move(title), 40);
    row.choices = std::move(choices);
    row.didChange = std::move(didChange);
    return row;
}

SettingRow SettingRow::command(QString title, Action action) {
    SettingRow row = makeRow(Type::command, std::move(title), 40);
    row.action = std::move(action);
    return row;
}

SettingRow SettingRow::detailCommand(QString title, std::function<QString()> summary, Action action) {
    SettingRow row = makeRow(Type::detailCommand, std::move(title), 70);
    row.summary = std::move(summary);
    row.action = std::move(action);
    return row;
}

// Returns the row itself, so a chain started on a factory's result must be copied into a row or
// list within the same expression; a reference kept to it would dangle.
SettingRow& SettingRow::snapping(unsigned snapStep) {
    step = snapStep;
    return *this;
}

SettingRow& SettingRow::reportingContinuously() {
    continuous = true;
    return *this;
}

SettingRow& SettingRow::keepingWholeNumbers() {
    wholeNumbers = true;
    return *this;
}

// The way to give a slider its label text, as its factory takes no formatter; on a stepper it
// replaces the one passed in.
SettingRow& SettingRow::formattedBy(Formatter formatter) {
    format = std::move(formatter);
    return *this;
}

SettingRow& SettingRow::withHeight(double rowHeight) {
    // Overrides the height the factory chose for the type.
    height = rowHeight;
    return *this;
}
