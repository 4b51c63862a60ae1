/*
 * Turns a failure code and an address into an Error whose text is meant for the user. The address
 * first loses its password, query and fragment, and then the code picks the sentence it is put
 * into. Detail reaches the text only for unreachable, badCertificate, serverError and
 * smbUnavailable; for the other codes it is dropped.
 */
#include "files/ShareError.h"

#include <QCoreApplication>

QString ShareError::shown(const QUrl& address) {
    QUrl url = address.adjusted(QUrl::RemovePassword | QUrl::RemoveQuery | QUrl::RemoveFragment);
    // A share is shown as the address the user typed for it.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("webdav")) url.setScheme(QStringLiteral("http"));
    if (scheme == QLatin1String("webdavs")) url.setScheme(QStringLiteral("https"));
    return url.toDisplayString(QUrl::PreferLocalFile);
}

Error ShareError::make(Code code, const QUrl& address, const QString& detail) {
    const QString where = shown(address);
    QString text;
    // There is no default, so a code added without a case here would give an Error with an empty
    // text.
    switch (code) {
        case unreachable:
            // Both values go into one arg call: with chained calls, a "%2F" in the address would
            // be taken for the place of the detail.
            text = QCoreApplication::translate("ShareError", "无法连接到“%1”：%2").arg(where, detail);
            break;
        case passwordNeeded:
            text = QCoreApplication::translate("ShareError", "“%1”需要登录，请输入用户名和密码").arg(where);
            break;
        case authenticationFailed:
            text = QCoreApplication::translate("ShareError", "“%1”拒绝了用户名或密码").arg(where);
            break;
        case badCertificate:
            text = QCoreApplication::translate("ShareError", "“%1”的证书不受信任：%2").arg(where, detail);
            break;
        case notFound:
            text = QCoreApplication::translate("ShareError", "“%1”不存在").arg(where);
            break;
        case serverError:
            text =
                QCoreApplication::translate("ShareError", "服务器拒绝了对“%1”的请求：%2").arg(where, detail);
            break;
        case badAnswer:
            text = QCoreApplication::translate("ShareError", "无法读取“%1”的目录：服务器的回答无法识别")
                       .arg(where);
            break;
        case changed:
            text = QCoreApplication::translate("ShareError", "“%1”在读取时被改动了").arg(where);
            break;
        case smbUnavailable:
            text = QCoreApplication::translate(
                       "ShareError", "无法打开“%1”：SMB 客户端库 libsmbclient 无法载入，请安装后重试（%2）")
                       .arg(where, detail);
            break;
    }
    return Error(domain, code, text);
}
