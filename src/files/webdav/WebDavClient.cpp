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

// One request under way: the reply and what its login and certificate checks learnt.
struct WebDavClient::Pending {
    QUrl address;
    std::unique_ptr<QNetworkReply> reply;
    int asked = 0;
    bool noPassword = false;
    QList<QSslError> sslErrors;

    // Runs the thread's event loop until the reply has finished or (when enough) has bytes.
    void wait(bool untilFinished) {
        if (reply->isFinished() || (!untilFinished && reply->bytesAvailable() > 0)) return;
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!untilFinished)
            QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // What went wrong, from the answer's status and the connection's state; none while it is
    // fine so far.
    std::optional<Error> failure() const {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        if (!sslErrors.isEmpty()) {
            return ShareError::make(ShareError::badCertificate, address, sslErrors.first().errorString());
        }
        if (status == 401 || error == QNetworkReply::AuthenticationRequiredError) {
            return ShareError::make(
                noPassword ? ShareError::passwordNeeded : ShareError::authenticationFailed, address);
        }
        if (status == 404 || status == 410) {
            return ShareError::make(ShareError::notFound, address);
        }
        if (status >= 400) {
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            return ShareError::make(ShareError::serverError, address,
                                    QStringLiteral("%1 %2").arg(status).arg(reason).trimmed());
        }
        if (error != QNetworkReply::NoError || (status == 0 && reply->isFinished())) {
            // The system's wording, in the user's language where Qt has it.
            QString detail = reply->errorString();
            if (error == QNetworkReply::OperationCanceledError) {
                detail = QCoreApplication::translate("ShareError", "服务器没有回应");
            }
            return ShareError::make(ShareError::unreachable, address, detail);
        }
        return std::nullopt;
    }
};

std::unique_ptr<WebDavClient::Pending> WebDavClient::start(const QByteArray& verb, const QUrl& address,
                                                           const Headers& headers, const QByteArray& body,
                                                           qint64 bufferBytes) {
    QNetworkRequest request(WebDavAddress::httpAddress(address));
    request.setTransferTimeout(kStallMSecs);
    // A body the server compressed could not be cut by range.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);

    QNetworkAccessManager& network = manager();
    auto pending = std::make_unique<Pending>();
    pending->address = address;
    // A thread of Qt's own receives the bytes; the buffer bounds how far it reads ahead.
    pending->reply.reset(network.sendCustomRequest(request, verb, body));
    if (bufferBytes > 0) pending->reply->setReadBufferSize(bufferBytes);
    Pending* p = pending.get();
    QObject::connect(&network, &QNetworkAccessManager::authenticationRequired, p->reply.get(),
                     [this, p](QNetworkReply* which, QAuthenticator* authenticator) {
                         if (which != p->reply.get() || p->asked++ > 0) return;
                         const std::optional<QString> password = logins_.password(p->address);
                         if (!password) {
                             p->noPassword = true;
                             return;
                         }
                         authenticator->setUser(p->address.userName());
                         authenticator->setPassword(*password);
                     });
    QObject::connect(p->reply.get(), &QNetworkReply::sslErrors, p->reply.get(),
                     [p](const QList<QSslError>& errors) { p->sslErrors = errors; });
    return pending;
}

Result<WebDavClient::Response> WebDavClient::send(const QByteArray& verb, const QUrl& address,
                                                  const Headers& headers, const QByteArray& body) {
    const std::unique_ptr<Pending> pending = start(verb, address, headers, body, 0);
    pending->wait(true);
    if (const std::optional<Error> failed = pending->failure()) return *failed;
    Response response;
    response.status = pending->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = pending->reply->readAll();
    response.headers = pending->reply->rawHeaderPairs();
    return response;
}

WebDavClient::Stream::Stream(std::unique_ptr<Pending> pending) : pending_(std::move(pending)) {}

WebDavClient::Stream::~Stream() {
    // Given up before its end: the rest of the body is not wanted.
    if (pending_ && !pending_->reply->isFinished()) pending_->reply->abort();
}

int WebDavClient::Stream::status() const {
    return pending_->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

qint64 WebDavClient::Stream::read(char* data, qint64 maxSize) {
    if (error_) return -1;
    pending_->wait(false);
    const qint64 got = pending_->reply->read(data, maxSize);
    if (got > 0) return got;
    if (std::optional<Error> failed = pending_->failure()) {
        error_ = std::move(failed);
        return -1;
    }
    return got < 0 ? 0 : got;
}

Result<std::unique_ptr<WebDavClient::Stream>> WebDavClient::stream(const QUrl& address,
                                                                   const Headers& headers,
                                                                   qint64 bufferBytes) {
    std::unique_ptr<Pending> pending = start("GET", address, headers, {}, bufferBytes);
    // The head first: a refusal or a missing file is told before the first byte is taken.
    pending->wait(false);
    if (std::optional<Error> failed = pending->failure()) return *failed;
    return std::unique_ptr<Stream>(new Stream(std::move(pending)));
}
