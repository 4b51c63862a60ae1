#pragma once

#include <QString>

// An error as a value: which kind raised it (its domain, for example "LocalError"),
// a code within that kind, and the user-readable text shown in the error message.
class Error {
public:
    Error() = default;
    Error(QString domain, int code, QString description)
        : domain_(std::move(domain)), code_(code), description_(std::move(description)) {}

    const QString& domain() const { return domain_; }
    int code() const { return code_; }
    // The user-readable (Chinese, localised) description.
    const QString& description() const { return description_; }

    bool is(const QString& domain, int code) const { return domain_ == domain && code_ == code; }
    bool operator==(const Error& other) const { return domain_ == other.domain_ && code_ == other.code_; }

private:
    QString domain_;
    int code_ = 0;
    QString description_;
};
