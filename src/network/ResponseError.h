#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "support/Error.h"

// The service's own refusal, read from the "code" and "message" members of an answer.
struct ResponseError {
    inline static const QString domain = QStringLiteral("Response.Error");

    qint64 code = 0;  // non-zero: the service refused the request
    std::optional<QString> message;

    static ResponseError fromJson(const QJsonObject& object);
    // As an Error value: domain "Response.Error", the service's code, and the message
    // as its description (empty when the answer carried none).
    Error toError() const;
};
