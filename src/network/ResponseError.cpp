/*
 * Folds the service's two ways of refusing into one code, where 0 means accepted, and turns that
 * code into an Error. Response::decode runs fromJson on each object answer and calls toError only
 * for a non-zero code.
 */
#include "network/ResponseError.h"

#include <QCoreApplication>
#include <limits>

#include "network/JsonReader.h"

ResponseError ResponseError::fromJson(const QJsonObject& object) {
    ResponseError error;
    if (auto v = JsonReader::integer(object, QStringLiteral("code"))) error.code = *v;
    error.message = JsonReader::string(object, QStringLiteral("message"));
    if (error.code != 0) {
        return error;
    }
    const std::optional<qint64> errorCode = JsonReader::integer(object, QStringLiteral("errorCode"));
    const bool refused = JsonReader::boolean(object, QStringLiteral("success")) == false;
    // A missing "success" compares unequal to false, so its absence is no refusal. "errorCode": 5
    // gives code 5 even beside "success": true; "success": false alone gives 1.
    if ((errorCode && *errorCode != 0) || refused) {
        error.code = errorCode && *errorCode != 0 ? *errorCode : 1;
        if (!error.message) {
            error.message = JsonReader::string(object, QStringLiteral("errorMessage"));
        }
        if (!error.message || error.message->isEmpty()) {
            error.message = QCoreApplication::translate("ResponseError", "弹幕服务拒绝了请求（错误码 %1）")
                                .arg(error.code);
        }
    }
    return error;
}

Error ResponseError::toError() const {
    // Error codes are int; a service code beyond that range is kept non-zero.
    int value = static_cast<int>(code);
    // Clamped because the plain cast could lose the refusal: 4294967296 would become 0.
    if (code > std::numeric_limits<int>::max() || code < std::numeric_limits<int>::min()) {
        value = code > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
    return Error(domain, value, message.value_or(QString()));
}
