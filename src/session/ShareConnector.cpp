/*
 * Turns a request to list a share folder into a chain of asynchronous steps. The request's state
 * travels in an Attempt that is moved from step to step: a keyring read, a listing on a worker, a
 * look at the result, and perhaps a question to the user that leads to another listing. The step
 * that ends the chain calls the Attempt's callback. Passwords reach the listing through the
 * manager's in-memory logins, so they have to be set there before it starts.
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
    // An empty typed password counts as none typed, so the keyring is read instead.
    if (typedPassword && !typedPassword->isEmpty()) {
        managerFor(a.folder).logins().setPassword(folder, *typedPassword);
        attempt(std::move(a));
        return;
    }
    QPointer<ShareConnector> self(this);
    vault_.read(vaultKey(folder), [self, a = std::move(a)](const Result<QString>& kept) mutable {
        // Once this object is gone the request ends here and its callback is not called.
        if (!self) return;
        if (kept) {
            self->managerFor(a.folder).logins().setPassword(a.folder, kept.value());
            // Already kept: nothing to write back unless the user types another.
            a.storeOnSuccess = false;
        } else if (kept.error().code() == PasswordVault::unavailable) {
            // Another read failure leaves why empty; the listing is tried either way, since the
            // server may not want a password.
            a.why = kept.error().description();
        }
        self->attempt(std::move(a));
    });
}

void ShareConnector::list(const QUrl& folder, ListedCallBack done) {
    attempt(Attempt{folder, false, false, QString(), std::move(done)});
}

void ShareConnector::attempt(Attempt a) {
    // Copied out first, because the Attempt is moved into the completion below while the worker
    // still needs the folder.
    const QUrl folder = a.folder;
    // Looked up here so the worker does not touch kinds_. The worker holds a plain pointer, so the
    // manager has to outlive the listing.
    ShareFileManager* manager = &managerFor(folder);
    Background::run(
        this, [manager, folder] { return manager->list(folder); },
        [this, a = std::move(a)](const Result<FileList>& result) mutable { listed(std::move(a), result); });
}

void ShareConnector::listed(Attempt a, const Result<FileList>& result) {
    if (result) {
        if (a.storeOnSuccess) {
            locationsFor(a.folder).remember({a.folder, a.folder.userName()});
            // A share that listed without a password is remembered but leaves nothing to write to
            // the keyring.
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
    if (error.is(ShareError::domain, ShareError::passwordNeeded)) {
        ask(std::move(a), false);
        return;
    }
    // With a wrong kept password, the first refusal comes here and sets askedAgain through ask();
    // a second refusal skips this branch, and the password is forgotten below.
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
        // Giving up ends the request with passwordNeeded, even when the question followed a
        // refusal.
        if (!password) {
            a.done(ShareError::make(ShareError::passwordNeeded, a.folder));
            return;
        }
        self->managerFor(a.folder).logins().setPassword(a.folder, *password);
        // The password is newly typed, so it is to be kept even if the Attempt began with one from
        // the keyring.
        a.storeOnSuccess = true;
        self->attempt(std::move(a));
    });
}
