#pragma once

#include <QJsonParseError>

#include "files/FileHasher.h"
#include "support/Error.h"

// Errors of the service client itself. Every description says what happened in words a user
// can act on: the service could not be reached (and which host), did not answer in time, or
// answered with something that is not its data (and with which HTTP status).
namespace NetworkError {
inline const QString domain = QStringLiteral("NetworkError");
enum Code {
    dataFormat = 1,
    // The service address is still the placeholder a fresh install starts with: nothing is sent.
    serviceNotSet = 2,
};
// With the localised description ("数据格式错误").
Error make(Code code);
// The same kind with what was wrong after it ("数据格式错误：…").
Error make(Code code, const QString& detail);

// A failure of the HTTP transport: the code is the QNetworkReply::NetworkError value,
// the description the reply's own error text after a Chinese lead-in.
inline const QString transportDomain = QStringLiteral("QNetworkReply");
Error transport(int code, const QString& text);
// The host could not be reached (not found, refused, no route…); host is "name:port".
Error unreachable(int code, const QString& host, const QString& reason);
// The connection closed before the whole answer came.
Error cutOff(int code, const QString& host);
// The service did not answer within the request's deadline, or sent nothing for the
// transfer time-out; code QNetworkReply::TimeoutError.
Error deadlinePassed(int milliseconds);
Error transferStalled(int milliseconds);
// An HTTP error status without a body.
Error emptyAnswer(int code, int httpStatus);
// An HTTP error status, whatever came with it (a file asked for at an address).
Error errorStatus(int httpStatus);

// An answer that is not JSON: the code is the QJsonParseError::ParseError value; the
// description names the HTTP status and says that the answer is not the service's data.
inline const QString parseDomain = QStringLiteral("QJsonParseError");
Error parse(const QJsonParseError& error, int httpStatus = 200);

// A video file that could not be read for hashing (FileHasher): the description says which
// file and why.
inline const QString fileDomain = FileHasher::errorDomain;

// Seconds as a user reads them: "15", "0.5".
QString secondsText(int milliseconds);
}  // namespace NetworkError
