#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Texts of which every match of a regular expression contains at least one, found by reading
// the pattern: "spoil.*er" needs "spoil", "(ab|cd)x+" needs "ab" or "cd". A comment holding
// none of them cannot match, so the filter runs the expression only on comments that do.
// Absent when the pattern needs no such text or uses something this reading does not know
// (it then runs on every comment): it errs on the side of running.
class RequiredText {
public:
    static std::optional<QStringList> of(const QString& pattern);
};
