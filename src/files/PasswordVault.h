#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "support/Result.h"

// Where the passwords of shares are kept between runs: the system's keyring. The program
// itself never writes a password anywhere; a vault that cannot keep one (no keyring on this
// desktop) says so, and the user is asked each time. Answers come later on the GUI thread.
class PasswordVault {
public:
    static inline const QString errorDomain = QStringLiteral("PasswordVault");
    enum Code { unavailable = 1, notFound = 2 };

    virtual ~PasswordVault() = default;
    // The password kept under the key; notFound when none is, unavailable (with the reason)
    // when there is no keyring to ask.
    virtual void read(const QString& key, std::function<void(const Result<QString>&)> done) = 0;
    // Keeps the password; the error when it could not.
    virtual void write(const QString& key, const QString& password,
                       std::function<void(const std::optional<Error>&)> done) = 0;
    virtual void remove(const QString& key) = 0;
};

// The vault of a desktop without a keyring: keeps nothing and says why.
class NoPasswordVault final : public PasswordVault {
public:
    void read(const QString& key, std::function<void(const Result<QString>&)> done) override;
    void write(const QString& key, const QString& password,
               std::function<void(const std::optional<Error>&)> done) override;
    void remove(const QString&) override {}
    static Error reason();
};
