/*
 * Sends one WebDAV request at a time and waits for its reply, so callers get a plain Result
 * although Qt's network classes work by signals. send() takes the network manager for the current
 * thread, runs a local event loop until the reply finishes, and sorts the outcome into a Response
 * or a ShareError. The password is looked up only when the server asks for a login.
 */
#include "files/webdav/WebDavClient.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QThread>

#include "files/ShareError.h"
#include "files/ShareLogins.h"
#include "files/webdav/WebDavAddress.h"

// Names are compared without regard to case, and the first match wins; a missing header gives an
// empty value, just like one sent empty.
QByteArray WebDavClient::Response::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

WebDavClient::WebDavClient(const ShareLogins& logins) : logins_(logins) {}

WebDavClient::~WebDavClient() {
    // A manager belongs to the thread it was made on: from any other it is only handed back
    // to that thread's event loop.
    if (manager_ && managerThread_ != QThread::currentThread()) {
        manager_.release()->deleteLater();
    }
}

// Kept from call to call on the same thread, so connections can be reused. A call from another
// thread gets a new manager, and the old one is left to its own thread to delete.
QNetworkAccessManager& WebDavClient::manager() {
    if (!manager_ || managerThread_ != QThread::currentThread()) {
        if (manager_) manager_.release()->deleteLater();
        manager_ = std::make_unique<QNetworkAccessManager>();
        managerThread_ = QThread::currentThread();
        // Follows redirects, but not from https down to http.
        manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *manager_;
}

Result<WebDavClient::Response> WebDavClient::send(const QByteArray& verb, const QUrl& address,
                                                  const Headers& headers, const QByteArray& body) {
    QNetworkRequest request(WebDavAddress::httpAddress(address));
    request.setTransferTimeout(kStallMSecs);
    // A body the server compressed could not be cut by range.
    request.setRawHeader("Accept-Encoding", "identity");
    // Set after the defaults, so a caller's header replaces one of the same name.
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);

    QNetworkAccessManager& network = manager();
    // Local event loop on this thread: makes one for a thread that had none (libVLC's).
    QEventLoop loop;
    QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
    std::unique_ptr<QNetworkReply> owned(reply);

    int asked = 0;
    bool noPassword = false;
    // The manager outlives this call, while the lambda refers to local variables. With the loop as
    // context object, the connection ends when the loop is destroyed.
    QObject::connect(&network, &QNetworkAccessManager::authenticationRequired, &loop,
                     [&](QNetworkReply* which, QAuthenticator* authenticator) {
                         // Qt asks again when the server refuses a login. Only the first request
                         // is answered; leaving the second one unfilled lets the reply end with an
                         // authentication error instead of trying the same password over and over.
                         if (which != reply || asked++ > 0) return;
                         const std::optional<QString> password = logins_.password(address);
                         if (!password) {
                             noPassword = true;
                             return;
                         }
                         authenticator->setUser(address.userName());
                         authenticator->setPassword(*password);
                     });
    QList<QSslError> sslErrors;
    // The errors are only noted, not ignored, so the connection still fails; they supply the
    // wording for badCertificate.
    QObject::connect(reply, &QNetworkReply::sslErrors, &loop,
                     [&sslErrors](const QList<QSslError>& errors) { sslErrors = errors; });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished() again, and the loop would wait
    // forever. User input is held back so that a click cannot start something else during the
    // wait.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    Response response;
    // Stays 0 when no HTTP answer arrived.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Comes before the other checks, since a failed handshake also leaves status 0 and would
    // otherwise be reported as unreachable.
    if (!sslErrors.isEmpty()) {
        return ShareError::make(ShareError::badCertificate, address, sslErrors.first().errorString());
    }
    if (response.status == 401 || error == QNetworkReply::AuthenticationRequiredError) {
        return ShareError::make(noPassword ? ShareError::passwordNeeded : ShareError::authenticationFailed,
                                address);
    }
    if (response.status == 404 || response.status == 410) {
        return ShareError::make(ShareError::notFound, address);
    }
    // The detail reads "503 Service Unavailable", or just "503" when the server sends no reason
    // phrase.
    if (response.status >= 400) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return ShareError::make(ShareError::serverError, address,
                                QStringLiteral("%1 %2").arg(response.status).arg(reason).trimmed());
    }
    // A good status is not enough: a connection that breaks off in the middle of a body can leave
    // 200 together with an error.
    if (error != QNetworkReply::NoError || response.status == 0) {
        // The system's wording, in the user's language where Qt has it.
        QString detail = reply->errorString();
        // This is how a transfer timeout ends, after kStallMSecs without progress.
        if (error == QNetworkReply::OperationCanceledError) {
            detail = QCoreApplication::translate("ShareError", "服务器没有回应");
        }
        return ShareError::make(ShareError::unreachable, address, detail);
    }
    // The whole body is held in memory. Any status below 400 gets this far, so the caller has to
    // check for the one it expects, such as 206 for a range.
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    return response;
}
