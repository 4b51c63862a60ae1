/*
 * The reads and writes of a desktop without a keyring: both ignore their arguments and hand done
 * the one error that reason builds, translated anew at each call.
 */
#include "files/PasswordVault.h"

#include <QCoreApplication>

Error NoPasswordVault::reason() {
    return Error(errorDomain, unavailable,
                 QCoreApplication::translate("PasswordVault",
                                             "没有可用的系统钥匙串，密码不会被保存，每次打开都需要输入。"));
}

void NoPasswordVault::read(const QString&, std::function<void(const Result<QString>&)> done) {
    done(reason());
}

void NoPasswordVault::write(const QString&, const QString&,
                            std::function<void(const std::optional<Error>&)> done) {
    done(reason());
}
