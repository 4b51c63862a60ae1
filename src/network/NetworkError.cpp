#include "network/NetworkError.h"

#include <QCoreApplication>

namespace NetworkError {

Error make(Code code) {
    switch (code) {
        case dataFormat:
            break;
    }
    return Error(domain, dataFormat, QCoreApplication::translate("NetworkError", "数据格式错误"));
}

Error transport(int code, const QString& text) {
    // Qt's transport texts are English; the user reads the Chinese lead-in first.
    return Error(transportDomain, code, QCoreApplication::translate("NetworkError", "网络请求失败：%1").arg(text));
}

Error parse(const QJsonParseError& error) {
    return Error(parseDomain, static_cast<int>(error.error),
                 QCoreApplication::translate("NetworkError", "数据解析失败：%1").arg(error.errorString()));
}

Error fileOpen(int code, const QString& path, const QString& reason) {
    return Error(fileDomain, code,
                 QCoreApplication::translate("NetworkError", "无法读取文件 %1：%2").arg(path, reason));
}

}  // namespace NetworkError
