#pragma once

// A keyring in memory, for the share logins: what was written reads back, the rest is not found.
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

#include "files/PasswordVault.h"
#include "support/Error.h"
#include "support/Result.h"

namespace tovalu::test {

class MemoryVault final : public PasswordVault {
public:
    void read(const QString& key, std::function<void(const ::Result<QString>&)> done) override {
        if (kept.contains(key)) {
            done(kept.value(key));
        } else {
            done(Error(errorDomain, notFound, QString()));
        }
    }
    void write(const QString& key, const QString& password,
               std::function<void(const std::optional<Error>&)> done) override {
        kept.insert(key, password);
        done(std::nullopt);
    }
    void remove(const QString& key) override { kept.remove(key); }
    QHash<QString, QString> kept;
};

}  // namespace tovalu::test
