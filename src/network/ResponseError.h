#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "support/Error.h"

// The service's own refusal, read from the "code" and "message" members of an answer, or
// from its other way of saying no: "success": false or a non-zero "errorCode", with the
// explanation in "errorMessage".
struct ResponseError {
    inline static const QString domain = QStringLiteral("Response.Error");

    qint64 code = 0;  // non-zero: the service refused the request
    std::optional<QString> message;

    // code from "code", else from a non-zero "errorCode", else 1 for "success": false; the
    // message from "message", else "errorMessage", else (for a refusal without either) a
    // text saying that the service refused with that code.
    static ResponseError fromJson(const QJsonObject& object);
    // As an Error value: domain "Response.Error", the service's code, and the message
    // as its description (empty when the answer carried none).
    Error toError() const;
};
