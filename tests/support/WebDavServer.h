#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// A real WebDAV server for tests: Apache's httpd with mod_dav serving a share in a temporary
// folder on 127.0.0.1, behind a login (Basic or Digest), over HTTP or HTTPS with a certificate
// of its own (which nothing trusts). Each GET is written to an access log with the bytes of
// its body, so a test can tell what a reader asked for.
class WebDavServer {
public:
    enum class Auth { basic, digest };
    struct Options {
        Auth auth = Auth::basic;
        bool tls = false;
        // Bytes a second each answer is held to (0: as fast as it goes).
        int rateKiBPerSecond = 0;
    };

    static inline const QString kUser = QStringLiteral("viewer");
    static inline const QString kPassword = QStringLiteral("open sesame");

    WebDavServer();
    explicit WebDavServer(Options options);
    ~WebDavServer();

    // Whether Apache and its modules are installed (scripts/install-deps puts them there).
    static bool installed();
    // Starts the server and waits (bounded) until it takes connections; false, with the
    // reason in errorText(), when it does not.
    bool start();
    // Stops it at once, connections and all.
    void stop();
    QString errorText() const { return errorText_; }

    // The folder the share serves; files written there are on the share.
    QString shareFolder() const;
    // Writes a file on the share (folders on its path made); its path is relative to the share.
    bool put(const QString& relativePath, const QByteArray& bytes) const;
    // The share address of a path on it, as the player names it: webdav(s)://viewer@127.0.0.1:port/…
    QUrl address(const QString& relativePath = QString()) const;
    int port() const { return port_; }
    // The body bytes the server sent for GET requests so far (of one path, or all).
    qint64 bytesSent(const QString& relativePath = QString()) const;
    // The number of GET requests it answered so far.
    int getCount() const;

private:
    bool writeConfig();

    Options options_;
    QTemporaryDir root_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString errorText_;
};
