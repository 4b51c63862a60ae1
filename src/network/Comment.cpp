/*
 * Turns the JSON of a comment answer into comments. The named fields are read first, and then
 * applyP unpacks the comma-separated "p" text over the same members, so the order of the two
 * decides which value stays. Numbers inside "p" must be plain decimal text; one that is not is
 * replaced by a default, and no error is reported.
 */
#include "network/Comment.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <optional>

#include "network/JsonReader.h"

namespace {

// Plain ASCII decimal text only: no blanks, no "inf", "nan" or hexadecimal forms.
std::optional<double> decimalNumber(const QString& text) {
    // Needs a digit on at least one side of the dot: "5.", ".5" and "1e3" match, a lone "." does
    // not. Being static, the pattern is compiled once and shared by later calls.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<qint64> decimalInteger(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // The pattern does not bound the length, so ok still matters: 9223372036854775808 is all
    // digits but one past the qint64 range, and gives no value.
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

Comment::Mode Comment::modeFromCode(qint64 code) {
    switch (code) {
        case 4:
            return Mode::bottom;
        case 5:
            return Mode::top;
        default:
            return Mode::normal;
    }
}

// Unpacks 0xRRGGBB; bits above the lowest 24 are ignored. 16711680 is 0xFF0000, so red is 255 and
// the other two are 0.
QColor Comment::colorFromCode(qint64 code) {
    const int red = static_cast<int>((code >> 16) & 0xFF);
    const int green = static_cast<int>((code >> 8) & 0xFF);
    const int blue = static_cast<int>(code & 0xFF);
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

// Reads time, mode, colour and sender by position; a part that is absent leaves its member alone.
// "12.5,4,16711680,[abc]42" gives time 12.5, mode bottom, red, source "abc" and userId "42". An
// empty text still splits into one empty part, so at(0) is valid.
void Comment::applyP(const QString& pText) {
    const QStringList parts = pText.split(QLatin1Char(','));
    time = decimalNumber(parts.at(0)).value_or(0);
    if (parts.size() >= 2) {
        mode = modeFromCode(decimalInteger(parts.at(1)).value_or(1));
    }
    if (parts.size() >= 3) {
        color = colorFromCode(decimalInteger(parts.at(2)).value_or(0));
    }
    if (parts.size() >= 4) {
        const QStringList sender = parts.at(3).split(QLatin1Char(']'));
        // Exactly one ']' is required; with none or several, source and userId keep what they had.
        if (sender.size() == 2) {
            source = QString(sender.at(0)).remove(QLatin1Char('['));
            userId = sender.at(1);
        }
    }
}

Comment Comment::fromJson(const QJsonObject& object) {
    Comment comment;
    if (auto v = JsonReader::integer(object, QStringLiteral("mode"))) {
        // Checked before the conversion because modeFromCode turns unknown codes into normal; here
        // an unknown code leaves the mode as a new Comment has it.
        if (*v == 1 || *v == 4 || *v == 5) {
            comment.mode = modeFromCode(*v);
        }
    }
    if (auto v = JsonReader::number(object, QStringLiteral("time"))) comment.time = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("userId"))) comment.userId = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("source"))) comment.source = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("p"))) comment.p = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("m"))) comment.message = *v;
    if (auto v = JsonReader::integer(object, QStringLiteral("cid"))) comment.id = *v;
    comment.applyP(comment.p);
    return comment;
}

CommentCollection CommentCollection::fromJson(const QJsonObject& object) {
    CommentCollection result;
    const QJsonValue comments = object.value(QStringLiteral("comments"));
    if (comments.isArray()) {
        for (const QJsonValue& item : comments.toArray()) {
            if (item.isObject()) {
                result.collection.append(Comment::fromJson(item.toObject()));
            }
        }
    }
    return result;
}

QString CommentCollection::description() const {
    return QStringLiteral("CommentCollection(comments: %1)").arg(collection.size());
}
