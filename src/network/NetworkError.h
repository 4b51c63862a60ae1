#pragma once

#include <QJsonParseError>

#include "support/Error.h"

// Errors of the service client itself.
namespace NetworkError {
inline const QString domain = QStringLiteral("NetworkError");
enum Code { dataFormat = 1 };
// With the localised description ("数据格式错误").
Error make(Code code);

// A failure of the HTTP transport: the code is the QNetworkReply::NetworkError value,
// the description the reply's own error text.
inline const QString transportDomain = QStringLiteral("QNetworkReply");
Error transport(int code, const QString& text);

// An answer that is not JSON: the code is the QJsonParseError::ParseError value,
// the description the parser's text.
inline const QString parseDomain = QStringLiteral("QJsonParseError");
Error parse(const QJsonParseError& error);

// A video file that could not be opened for hashing: the code is the QFileDevice::FileError
// value, the description says which file and why.
inline const QString fileDomain = QStringLiteral("QFileDevice");
Error fileOpen(int code, const QString& path, const QString& reason);
}  // namespace NetworkError
