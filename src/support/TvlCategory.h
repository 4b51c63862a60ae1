#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// Small utility operations shared by the whole program.
namespace TvlCategory {

// MD5 of the bytes (of text: of its UTF-8 bytes) as 32 lower-case hexadecimal digits.
std::optional<QString> md5String(const QByteArray& bytes);
std::optional<QString> md5String(const QString& text);

// The date n calendar days later (n may be negative); absent for an invalid date.
std::optional<QDateTime> dateByAddingDays(const QDateTime& date, qint64 days);

// The root element of an XML document as a dictionary: every group of same-named child
// elements as a QVariantList of QVariantMap under the tag name (a list for a single child
// too), each child's attributes under their names as text and its text under "_text".
// Absent when the bytes are not XML, or nest elements deeper than kMaxXMLDepth (the nested
// maps would exhaust the stack when built or freed). DOCTYPE entities are never expanded,
// nothing is fetched.
inline constexpr int kMaxXMLDepth = 256;
std::optional<QVariantMap> dictionaryWithXML(const QByteArray& bytes);

}  // namespace TvlCategory
