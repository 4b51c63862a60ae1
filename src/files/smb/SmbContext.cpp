/*
 * Holds one libsmbclient context for a share's address and login, and lists, stats and reads
 * through it. The constructor looks the password up once, and the library fetches it through a
 * callback when it needs it. A setup that fails throws nothing but leaves the context null, which
 * list, stat and open report as an error. The operations take the library lock first and turn
 * errno into a ShareError before they let go of it.
 */
#include "files/smb/SmbContext.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "files/ShareError.h"
#include "files/ShareLogins.h"
#include "files/smb/SmbFunctions.h"
#include "files/smb/SmbLibrary.h"

namespace {

// libsmbclient as Debian builds it keeps state of its own shared by every context (its
// talloc stack frames among it) and offers no thread support: two threads in it at once
// corrupt that state (the hash on a worker and libVLC's reads of the same episode). Every
// call into it goes through this lock, one call at a time, so that no thread holds it
// while it waits between calls.
std::mutex& libraryLock() {
    // One mutex for all contexts, and not a recursive one: a method that holds it must not call
    // another that takes it.
    static std::mutex lock;
    return lock;
}

// UTF-8 copies of the login, on the heap because the library keeps only a pointer to them. The
// context's user data owns the object until the destructor or a failed setup deletes it.
struct Login {
    QByteArray user;
    QByteArray password;
};

// Fills the library's buffers from the context's Login, whatever server or share it asks about.
// The thread that called the library already holds the lock, so taking it here would deadlock.
void giveLogin(SMBCCTX* context, const char*, const char*, char*, int, char* user, int userLength,
               char* password, int passwordLength) {
    // Called from inside the library, so it is loaded.
    const auto* login =
        static_cast<const Login*>(SmbLibrary::instance().functions()->getOptionUserData(context));
    if (!login) return;
    // strncpy writes no end mark when the text fills the space, so the last byte is set by hand: a
    // buffer of 256 bytes takes at most 255 of text.
    std::strncpy(user, login->user.constData(), size_t(userLength) - 1);
    user[userLength - 1] = '\0';
    std::strncpy(password, login->password.constData(), size_t(passwordLength) - 1);
    password[passwordLength - 1] = '\0';
}

}  // namespace

SmbContext::SmbContext(const QUrl& address, const ShareLogins& logins)
    : smb_(SmbLibrary::instance().functions()), address_(address), logins_(logins) {
    if (!smb_) return;
    std::lock_guard lock(libraryLock());
    context_ = smb_->newContext();
    if (!context_) return;
    const std::optional<QString> password = logins_.password(address);
    // Tells a missing password from an empty one, which both reach the server as "". failure()
    // needs the difference to choose between asking for a login and reporting a refused one.
    passwordKnown_ = password.has_value();
    auto* login = new Login{address.userName().toUtf8(), password.value_or(QString()).toUtf8()};
    smb_->setOptionUserData(context_, login);
    smb_->setFunctionAuthDataWithContext(context_, giveLogin);
    smb_->setOptionUseKerberos(context_, 0);
    smb_->setOptionFallbackAfterKerberos(context_, 0);
    // Keeps the library from trying an anonymous login by itself, so that a refusal comes back as
    // an error.
    smb_->setOptionNoAutoAnonymousLogin(context_, 1);
    smb_->setTimeout(context_, kTimeoutMSecs);
    smb_->setPort(context_, address.port(445));
    if (!smb_->initContext(context_)) {
        // The destructor does nothing for a null context, so the login and the context are both
        // released here.
        delete login;
        smb_->setOptionUserData(context_, nullptr);
        smb_->freeContext(context_, 1);
        context_ = nullptr;
    }
}

SmbContext::~SmbContext() {
    if (!context_) return;
    std::lock_guard lock(libraryLock());
    // The login is reachable only through the context, so it goes first.
    delete static_cast<Login*>(smb_->getOptionUserData(context_));
    smb_->freeContext(context_, 1);
}

QByteArray SmbContext::pathOf(const QUrl& address) {
    QUrl plain = address.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePort | QUrl::RemoveQuery);
    plain.setScheme(QStringLiteral("smb"));
    // libsmbclient takes the path as UTF-8 text, not percent-encoded.
    return plain.toString(QUrl::PrettyDecoded).toUtf8();
}

// Without the library the reason is why it did not load; with it, a context that could not be set
// up counts as EIO, which failure() reports as unreachable.
Error SmbContext::unusable(const QUrl& address) const {
    if (!smb_) return ShareError::make(ShareError::smbUnavailable, address, SmbLibrary::instance().problem());
    return failure(address, EIO);
}

// The same number can mean two things: EINVAL asks for a password when none was known, but is a
// serverError when one was given.
Error SmbContext::failure(const QUrl& address, int error) const {
    // Without a password the server's refusal comes in more than one form.
    if (!passwordKnown_ && (error == EACCES || error == EPERM || error == EINVAL)) {
        return ShareError::make(ShareError::passwordNeeded, address);
    }
    switch (error) {
        case EACCES:
        case EPERM:
            return ShareError::make(
                passwordKnown_ ? ShareError::authenticationFailed : ShareError::passwordNeeded, address);
        case ENOENT:
        case ENOTDIR:
            return ShareError::make(ShareError::notFound, address);
        case ETIMEDOUT:
        case ECONNREFUSED:
        case ECONNRESET:
        case EHOSTUNREACH:
        case ENETUNREACH:
        case EPIPE:
        case EIO:
            return ShareError::make(ShareError::unreachable, address,
                                    QString::fromLocal8Bit(std::strerror(error)));
        default:
            return ShareError::make(ShareError::serverError, address,
                                    QString::fromLocal8Bit(std::strerror(error)));
    }
}

Result<std::vector<SmbContext::Entry>> SmbContext::list(const QUrl& folder) {
    std::lock_guard lock(libraryLock());
    if (!context_) return unusable(folder);
    SMBCFILE* dir = smb_->getFunctionOpendir(context_)(context_, pathOf(folder).constData());
    if (!dir) return failure(folder, errno);
    std::vector<Entry> entries;
    struct stat st {};
    // Each step gives the name and the stat data together, which saves a request per entry.
    while (const libsmb_file_info* info = smb_->getFunctionReaddirPlus2(context_)(context_, dir, &st)) {
        Entry entry{QString::fromUtf8(info->name), S_ISDIR(st.st_mode), st};
        if (entry.name == QLatin1String(".") || entry.name == QLatin1String("..")) continue;
        entries.push_back(std::move(entry));
    }
    smb_->getFunctionClosedir(context_)(context_, dir);
    return entries;
}

Result<struct stat> SmbContext::stat(const QUrl& address) {
    std::lock_guard lock(libraryLock());
    if (!context_) return unusable(address);
    struct stat st {};
    if (smb_->getFunctionStat(context_)(context_, pathOf(address).constData(), &st) < 0)
        return failure(address, errno);
    return st;
}

// The caller owns the handle and gives it back through close() of this same object.
Result<SMBCFILE*> SmbContext::open(const QUrl& address) {
    std::lock_guard lock(libraryLock());
    if (!context_) return unusable(address);
    SMBCFILE* file = smb_->getFunctionOpen(context_)(context_, pathOf(address).constData(), O_RDONLY, 0);
    if (!file) return failure(address, errno);
    return file;
}

// Seek and read share one hold of the lock, so no other read can move the handle's position
// between them. Every call names its own offset and may come in any order. The count can be below
// length: at offset 90 of a 100-byte file at most 10 bytes come, and at the end 0.
Result<qint64> SmbContext::read(SMBCFILE* file, qint64 offset, char* data, qint64 length) {
    std::lock_guard lock(libraryLock());
    if (smb_->getFunctionLseek(context_)(context_, file, off_t(offset), SEEK_SET) < 0)
        return failure(address_, errno);
    const ssize_t got = smb_->getFunctionRead(context_)(context_, file, data, size_t(length));
    if (got < 0) return failure(address_, errno);
    return qint64(got);
}

void SmbContext::close(SMBCFILE* file) {
    std::lock_guard lock(libraryLock());
    // A null file is ignored, and the result of closing is not reported.
    if (context_ && file) smb_->getFunctionClose(context_)(context_, file);
}
