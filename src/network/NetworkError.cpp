/*
 * Turns each kind of failure into an Error with a domain, a code and a translatable sentence for
 * the user. The functions keep no state: callers choose the one that fits and pass in the numbers
 * and names, and small helpers word the HTTP status and the seconds alike wherever they appear.
 */
#include "network/NetworkError.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace NetworkError {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("NetworkError", text);
}

QString statusText(int httpStatus) {
    // A reply that ended before any status arrived gives 0 here, which is worded as having no HTTP
    // status.
    return httpStatus > 0 ? QStringLiteral("HTTP %1").arg(httpStatus) : tr("没有 HTTP 状态");
}

}  // namespace

Error make(Code code) {
    switch (code) {
        case serviceNotSet:
            return Error(domain, serviceNotSet, tr("还没有设置弹幕服务的地址（偏好设置里的“请求域名”）"));
        case dataFormat:
            break;
    }
    return Error(domain, dataFormat, tr("数据格式错误"));
}

Error make(Code code, const QString& detail) {
    // Domain and code come from the plain error, so both forms compare alike and differ only in
    // their text.
    const Error plain = make(code);
    return Error(plain.domain(), plain.code(), tr("%1：%2").arg(plain.description(), detail));
}

Error transport(int code, const QString& text) {
    // Qt's transport texts are English; the user reads the Chinese lead-in first.
    return Error(transportDomain, code, tr("网络请求失败：%1").arg(text));
}

Error unreachable(int code, const QString& host, const QString& reason) {
    return Error(transportDomain, code, tr("网络请求失败：无法连接到服务器 %1（%2）").arg(host, reason));
}

Error cutOff(int code, const QString& host) {
    return Error(transportDomain, code, tr("网络请求失败：服务器 %1 没有答完就断开了连接").arg(host));
}

Error deadlinePassed(int milliseconds) {
    return Error(transportDomain, QNetworkReply::TimeoutError,
                 tr("网络请求超时：服务器没有在 %1 秒内答完").arg(secondsText(milliseconds)));
}

Error transferStalled(int milliseconds) {
    return Error(transportDomain, QNetworkReply::TimeoutError,
                 tr("网络请求超时：服务器 %1 秒没有传来任何数据").arg(secondsText(milliseconds)));
}

Error emptyAnswer(int code, int httpStatus) {
    return Error(transportDomain, code,
                 tr("网络请求失败：服务器返回了 %1，应答是空的").arg(statusText(httpStatus)));
}

Error errorStatus(int httpStatus) {
    // The code is the same for every status: a 503 differs from a 404 only in the description.
    return Error(transportDomain, QNetworkReply::ContentNotFoundError,
                 tr("网络请求失败：服务器返回了 %1").arg(statusText(httpStatus)));
}

Error parse(const QJsonParseError& error, int httpStatus) {
    return Error(parseDomain, static_cast<int>(error.error),
                 tr("数据解析失败：服务器的应答（%1）不是弹幕服务的数据（%2，第 %3 字节）")
                     .arg(statusText(httpStatus), error.errorString())
                     .arg(error.offset));
}

QString secondsText(int milliseconds) {
    // Three significant digits, so 12345 ms reads as 12.3.
    return QString::number(milliseconds / 1000.0, 'g', 3);
}

}  // namespace NetworkError
