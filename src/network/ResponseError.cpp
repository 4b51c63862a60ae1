#include "network/ResponseError.h"

#include <limits>

#include "network/JsonReader.h"

ResponseError ResponseError::fromJson(const QJsonObject& object) {
    ResponseError error;
    if (auto v = JsonReader::integer(object, QStringLiteral("code"))) error.code = *v;
    error.message = JsonReader::string(object, QStringLiteral("message"));
    return error;
}

Error ResponseError::toError() const {
    // Error codes are int; a service code beyond that range is kept non-zero.
    int value = static_cast<int>(code);
    if (code > std::numeric_limits<int>::max() || code < std::numeric_limits<int>::min()) {
        value = code > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
    return Error(domain, value, message.value_or(QString()));
}
