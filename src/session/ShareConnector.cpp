/*
 * Opens, lists and unlocks network shares by moving one Attempt from step to step: attempt() lists
 * on a worker, listed() sorts the outcome, and ask() gets a password and leads back to attempt().
 * The password itself does not travel with the Attempt; it goes into the logins of the manager
 * that the URL's scheme selects. unlock() sits on top of open() and takes its addresses one after
 * another, carrying the rest in the callback. Callbacks given to the vault and the asker hold a
 * QPointer, so an answer that comes after this object is gone is dropped.
 */
#include "session/ShareConnector.h"

#include "files/PasswordVault.h"
#include "files/ShareError.h"
#include "files/ShareFileManager.h"
#include "session/ShareLoginAsker.h"
#include "storage/ShareLocations.h"
#include "support/Background.h"

ShareConnector::ShareConnector(ShareFileManager& manager, PasswordVault& vault, ShareLocations& locations,
                               ShareLoginAsker& asker, QObject* parent)
    : QObject(parent), manager_(manager), vault_(vault), locations_(locations), asker_(asker) {}

void ShareConnector::addKind(const QString& scheme, ShareFileManager& manager, ShareLocations& locations) {
    // Lower case here because both lookups search with a lower-case scheme. The pair is only
    // pointed to, so both objects must outlive this one.
    kinds_.insert(scheme.toLower(), {&manager, &locations});
}

ShareFileManager& ShareConnector::managerFor(const QUrl& url) const {
    const auto kind = kinds_.constFind(url.scheme().toLower());
    return kind == kinds_.constEnd() ? manager_ : *kind->first;
}

ShareLocations& ShareConnector::locationsFor(const QUrl& url) const {
    const auto kind = kinds_.constFind(url.scheme().toLower());
    return kind == kinds_.constEnd() ? locations_ : *kind->second;
}

QString ShareConnector::vaultKey(const QUrl& share) {
    return ShareLogins::keyOf(share);
}

void ShareConnector::open(const QUrl& folder, const std::optional<QString>& typedPassword,
                          ListedCallBack done) {
    Attempt a{folder, true, false, QString(), std::move(done)};
    if (typedPassword && !typedPassword->isEmpty()) {
        managerFor(a.folder).logins().setPassword(folder, *typedPassword);
        attempt(std::move(a));
        return;
    }
    QPointer<ShareConnector> self(this);
    vault_.read(vaultKey(folder), [self, a = std::move(a)](const Result<QString>& kept) mutable {
        if (!self) return;
        if (kept) {
            self->managerFor(a.folder).logins().setPassword(a.folder, kept.value());
            // Already kept: nothing to write back unless the user types another.
            a.storeOnSuccess = false;
        } else if (kept.error().code() == PasswordVault::unavailable) {
            // The folder is still listed: the reason is shown only if the server then wants a
            // password.
            a.why = kept.error().description();
        }
        self->attempt(std::move(a));
    });
}

void ShareConnector::list(const QUrl& folder, ListedCallBack done) {
    // Nothing is stored on success, so a subfolder does not join the recent locations, unless
    // ask() has to get a password on the way.
    attempt(Attempt{folder, false, false, QString(), std::move(done)});
}

bool ShareConnector::isShare(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    return kinds_.contains(scheme) || scheme == QLatin1String("webdav") || scheme == QLatin1String("webdavs");
}

QUrl ShareConnector::withKnownUser(const QUrl& url) const {
    if (!url.userName().isEmpty()) return url;
    for (const ShareLocation& location : locationsFor(url).recent()) {
        const QUrl& at = location.address;
        // A URL without a port gives -1, so an address that spells out the default port does not
        // match one that leaves it out. The first location that matches wins.
        if (at.scheme().compare(url.scheme(), Qt::CaseInsensitive) == 0 &&
            at.host().compare(url.host(), Qt::CaseInsensitive) == 0 && at.port() == url.port() &&
            !location.user.isEmpty()) {
            QUrl known = url;
            known.setUserName(location.user);
            return known;
        }
    }
    return url;
}

void ShareConnector::unlock(const QList<QUrl>& urls, UnlockedCallBack done) {
    unlockNext(urls, {}, std::move(done));
}

// Runs through the addresses until one needs a listing, starts it and returns; the callback comes
// back in with the lists moved on by one. For a local file and two files of one passwordless
// share, the first passes, the second is listed, and the third passes by opened_.
void ShareConnector::unlockNext(QList<QUrl> pending, QList<QUrl> ready, UnlockedCallBack done) {
    while (!pending.isEmpty()) {
        QUrl url = isShare(pending.front()) ? withKnownUser(pending.front()) : pending.front();
        if (isShare(url) && !url.password().isEmpty()) {
            // Typed into the address: used, and kept out of every address passed on.
            managerFor(url).logins().setPassword(url, url.password());
            url.setPassword(QString());
        }
        if (!isShare(url) || managerFor(url).logins().password(url) ||
            opened_.contains(ShareLogins::keyOf(url))) {
            ready.append(url);
            pending.removeFirst();
            continue;
        }
        // The folder the address is in: listing it proves the login without reading the file.
        const QUrl folder = url.path().endsWith(QLatin1Char('/')) ? url : url.adjusted(QUrl::RemoveFilename);
        QPointer<ShareConnector> self(this);
        open(folder, std::nullopt,
             [self, url, pending = std::move(pending), ready = std::move(ready),
              done = std::move(done)](const Result<FileList>& listed) mutable {
                 if (!self) return;
                 if (!listed) {
                     done(listed.error());
                     return;
                 }
                 // A share that wants no password is not listed again for its other files.
                 self->opened_.insert(ShareLogins::keyOf(url));
                 ready.append(url);
                 pending.removeFirst();
                 self->unlockNext(std::move(pending), std::move(ready), std::move(done));
             });
        return;
    }
    done(ready);
}

void ShareConnector::attempt(Attempt a) {
    // Copied out first, because a is moved into the callback below and the worker still needs the
    // folder.
    const QUrl folder = a.folder;
    ShareFileManager* manager = &managerFor(folder);
    Background::run(
        this, [manager, folder] { return manager->list(folder); },
        [this, a = std::move(a)](const Result<FileList>& result) mutable { listed(std::move(a), result); });
}

void ShareConnector::listed(Attempt a, const Result<FileList>& result) {
    if (result) {
        if (a.storeOnSuccess) {
            locationsFor(a.folder).remember({a.folder, a.folder.userName()});
            // A share that listed without a password has nothing to write. The write's outcome
            // does not hold up done.
            if (const auto password = managerFor(a.folder).logins().password(a.folder)) {
                QPointer<ShareConnector> self(this);
                vault_.write(vaultKey(a.folder), *password, [self](const std::optional<Error>& error) {
                    if (self && error) emit self->notice(error->description());
                });
            }
        }
        a.done(result);
        return;
    }
    const Error& error = result.error();
    // A missing password does not use up the one repeat: needed, asked, refused, asked again,
    // refused ends in the failure below.
    if (error.is(ShareError::domain, ShareError::passwordNeeded)) {
        ask(std::move(a), false);
        return;
    }
    if (error.is(ShareError::domain, ShareError::authenticationFailed) && !a.askedAgain) {
        ask(std::move(a), true);
        return;
    }
    if (error.is(ShareError::domain, ShareError::authenticationFailed)) {
        // A password the server refused is of no use to the next listing either.
        managerFor(a.folder).logins().forget(a.folder);
    }
    a.done(result);
}

void ShareConnector::ask(Attempt a, bool again) {
    ShareLoginAsker::Request request{a.folder, a.why, again};
    if (again) a.askedAgain = true;
    QPointer<ShareConnector> self(this);
    asker_.askPassword(request, [self, a = std::move(a)](std::optional<QString> password) mutable {
        if (!self) return;
        // Giving up is reported as a missing password, even when a refusal led here.
        if (!password) {
            a.done(ShareError::make(ShareError::passwordNeeded, a.folder));
            return;
        }
        self->managerFor(a.folder).logins().setPassword(a.folder, *password);
        // Set also for list() and after a kept password was refused, so the new one replaces it in
        // the vault once the server takes it.
        a.storeOnSuccess = true;
        self->attempt(std::move(a));
    });
}
