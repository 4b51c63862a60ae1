#pragma once

#include "files/PasswordVault.h"

// The system's keyring (the desktop's Secret Service) through QtKeychain. It never falls back
// to a file of its own: without a keyring, reads and writes fail as unavailable, with the
// keyring's own reason, and the user is asked each time.
class KeychainVault final : public PasswordVault {
public:
    void read(const QString& key, std::function<void(const Result<QString>&)> done) override;
    void write(const QString& key, const QString& password,
               std::function<void(const std::optional<Error>&)> done) override;
    void remove(const QString& key) override;
};
