#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "support/Result.h"

// Reads one member of a service answer. A member that is missing or of another JSON
// type gives no value, so the field it feeds keeps its default.
class JsonReader {
public:
    // The bytes as one JSON value of any kind (object, array, string, number, boolean or null);
    // otherwise a parse error (domain NetworkError::parseDomain) naming the HTTP status the
    // bytes came with and the parser's text.
    static Result<QJsonValue> parse(const QByteArray& bytes, int httpStatus = 200);

    // A JSON number with a whole value that fits in 64 bits.
    static std::optional<qint64> integer(const QJsonObject& object, const QString& key);
    static std::optional<double> number(const QJsonObject& object, const QString& key);
    static std::optional<QString> string(const QJsonObject& object, const QString& key);
    static std::optional<bool> boolean(const QJsonObject& object, const QString& key);
};
