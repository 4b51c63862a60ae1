#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "network/NetworkError.h"
#include "network/ResponseError.h"
#include "support/Error.h"

// The typed outcome of one service answer: a payload, an error, or both (a non-zero
// "code" beside an object keeps the decoded payload).
template <class T>
struct Response {
    std::optional<T> result;
    std::optional<Error> error;

    static Response failure(Error error) { return Response{std::nullopt, std::move(error)}; }
    static Response success(T value) { return Response{std::move(value), std::nullopt}; }

    // The payload T is read from the answer's top-level object itself (T::fromJson);
    // a value that is not an object gives no result and the dataFormat error.
    static Response decode(const QJsonValue& value) {
        Response response;
        if (!value.isObject()) {
            response.error = NetworkError::make(NetworkError::dataFormat);
            return response;
        }
        const QJsonObject object = value.toObject();
        response.result = T::fromJson(object);
        const ResponseError serviceError = ResponseError::fromJson(object);
        if (serviceError.code != 0) {
            response.error = serviceError.toError();
        }
        return response;
    }

    // For log lines.
    QString description() const {
        const QString resultText = result ? result->description() : QStringLiteral("nil");
        const QString errorText = error ? error->description() : QStringLiteral("nil");
        return QStringLiteral("Response(result: %1, error: %2)").arg(resultText, errorText);
    }
};
