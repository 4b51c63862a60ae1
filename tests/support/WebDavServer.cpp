#include "support/WebDavServer.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

const QString kModules = QStringLiteral("/usr/lib/apache2/modules/");
// The realm goes both into the digest hash in the user file and into AuthName. The two must be the
// same text, or digest logins fail.
const QString kRealm = QStringLiteral("tovalu test share");

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Port 0 lets the system choose. The probe closes on return, which frees the number for httpd to
// bind.
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

WebDavServer::WebDavServer() : WebDavServer(Options{}) {}

WebDavServer::WebDavServer(Options options) : options_(options) {
    // The server's own user reads the share when the tests run as root.
    QFile::setPermissions(root_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    // Made here and not in start(), so that put() has its folder before the server runs.
    QDir(root_.path()).mkpath(QStringLiteral("share"));
}

WebDavServer::~WebDavServer() {
    stop();
}

// Of the modules, only mod_dav_fs is looked for. If another one that writeConfig() loads is
// absent, httpd exits and start() reports its output.
bool WebDavServer::installed() {
    return QFileInfo::exists(QStringLiteral("/usr/sbin/apache2")) &&
           QFileInfo::exists(kModules + QStringLiteral("mod_dav_fs.so"));
}

QString WebDavServer::shareFolder() const {
    return root_.filePath(QStringLiteral("share"));
}

bool WebDavServer::put(const QString& relativePath, const QByteArray& bytes) const {
    const QString path = shareFolder() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFile(path, bytes);
}

QUrl WebDavServer::address(const QString& relativePath) const {
    QUrl url;
    // The URL names the user but not the password, and its port is 0 until start() has chosen one.
    url.setScheme(options_.tls ? QStringLiteral("webdavs") : QStringLiteral("webdav"));
    url.setUserName(kUser);
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port_);
    url.setPath(QLatin1Char('/') + relativePath);
    return url;
}

bool WebDavServer::writeConfig() {
    const QString dir = root_.path();
    QByteArray users;
    if (options_.auth == Auth::basic) {
        // The {SHA} form of a password file is the Base64 of the raw 20-byte hash, not of its hex
        // text, so 28 characters follow "viewer:{SHA}".
        const QByteArray sha =
            QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toBase64();
        users = kUser.toUtf8() + ":{SHA}" + sha + '\n';
    } else {
        // A digest file stores the MD5 of "user:realm:password" as 32 hex digits, after the user
        // and realm in plain text.
        const QByteArray ha1 = QCryptographicHash::hash((kUser + ':' + kRealm + ':' + kPassword).toUtf8(),
                                                        QCryptographicHash::Md5)
                                   .toHex();
        users = (kUser + ':' + kRealm + ':').toUtf8() + ha1 + '\n';
    }
    if (!writeFile(dir + QStringLiteral("/users"), users)) return false;

    // Both login modules are loaded whatever the options say; AuthType below picks the one in use.
    QStringList modules{
        QStringLiteral("mpm_event"),   QStringLiteral("authz_core"), QStringLiteral("authn_core"),
        QStringLiteral("authn_file"),  QStringLiteral("authz_user"), QStringLiteral("auth_basic"),
        QStringLiteral("auth_digest"), QStringLiteral("dav"),        QStringLiteral("dav_fs")};
    if (options_.tls) modules << QStringLiteral("ssl") << QStringLiteral("socache_shmcb");
    // ratelimit supplies the RATE_LIMIT filter and env the SetEnv directive, both used only when a
    // rate is set.
    if (options_.rateKiBPerSecond > 0) modules << QStringLiteral("ratelimit") << QStringLiteral("env");

    QString config;
    for (const QString& module : modules) {
        // "dav" becomes "LoadModule dav_module /usr/lib/apache2/modules/mod_dav.so"; %1 is filled
        // in both places.
        config += QStringLiteral("LoadModule %1_module %2mod_%1.so\n").arg(module, kModules);
    }
    // The log format gives four fields: method, path, final status and body bytes. Its percent
    // codes have no digits, so arg() leaves them alone. The Directory section stays open at the
    // end, for the lines added below.
    config +=
        QStringLiteral(
            "ServerRoot \"%1\"\nServerName 127.0.0.1\nListen 127.0.0.1:%2\nPidFile \"%1/httpd.pid\"\n"
            "DefaultRuntimeDir \"%1\"\nMutex file:%1 default\nErrorLog \"%1/error.log\"\nLogLevel warn\n"
            "LogFormat \"%m %U %>s %B\" counted\nCustomLog \"%1/access.log\" counted\n"
            "DAVLockDB \"%1/davlock\"\nDocumentRoot \"%1/share\"\nKeepAlive On\n"
            "<Directory \"%1/share\">\n  Dav On\n  AuthType %3\n  AuthName \"%4\"\n"
            "  AuthUserFile \"%1/users\"\n  Require valid-user\n")
            .arg(dir)
            .arg(port_)
            .arg(options_.auth == Auth::basic ? QStringLiteral("Basic") : QStringLiteral("Digest"), kRealm);
    if (options_.auth == Auth::digest) config += QStringLiteral("  AuthDigestProvider file\n");
    if (options_.rateKiBPerSecond > 0) {
        // mod_ratelimit reads this variable in KiB per second, so the option goes in unconverted:
        // 512 means 512 KiB/s.
        config += QStringLiteral("  SetOutputFilter RATE_LIMIT\n  SetEnv rate-limit %1\n")
                      .arg(options_.rateKiBPerSecond);
    }
    // The section must close before the TLS lines, as SSLEngine and the certificate directives
    // belong to the server and not to a folder.
    config += QStringLiteral("</Directory>\n");
    if (options_.tls) {
        config +=
            QStringLiteral(
                "SSLEngine on\nSSLCertificateFile \"%1/cert.pem\"\nSSLCertificateKeyFile \"%1/key.pem\"\n")
                .arg(dir);
    }
    // User and Group take effect only when httpd is started by root, so they are written only
    // then.
    if (::geteuid() == 0) config += QStringLiteral("User www-data\nGroup www-data\n");
    return writeFile(dir + QStringLiteral("/httpd.conf"), config.toUtf8());
}

bool WebDavServer::start() {
    if (!installed()) {
        errorText_ = QStringLiteral("apache2 with mod_dav is not installed (scripts/install-deps)");
        return false;
    }
    // Must come before writeConfig(), which puts port_ into the Listen line.
    port_ = freePort();
    if (options_.tls) {
        QProcess openssl;
        // With -nodes the key is stored without a passphrase, so httpd can start with nobody there
        // to type one.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-keyout"), root_.filePath(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), root_.filePath(QStringLiteral("cert.pem"))});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            errorText_ = QStringLiteral("openssl could not make a certificate");
            return false;
        }
    }
    if (!writeConfig()) {
        errorText_ = QStringLiteral("cannot write the server's configuration");
        return false;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // -DFOREGROUND keeps httpd as the direct child. Otherwise it would detach, and state() and
    // terminate() would act on a launcher that had already exited.
    process_->start(
        QStringLiteral("/usr/sbin/apache2"),
        {QStringLiteral("-f"), root_.filePath(QStringLiteral("httpd.conf")), QStringLiteral("-DFOREGROUND")});
    if (!process_->waitForStarted(10000)) {
        errorText_ = QStringLiteral("apache2 did not start: ") + process_->errorString();
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // No event loop runs here, so it is the waitForFinished() at the end of each round that
        // lets QProcess notice an exit; this check then ends the loop early.
        if (process_->state() != QProcess::Running) break;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port_));
        if (probe.waitForConnected(500)) return true;
        process_->waitForFinished(100);  // the pause between tries, ended early if it dies
    }
    // A startup failure may be told on the console or in the error log, so both go into the
    // message. The console part has to be read before stop() destroys process_.
    QFile log(root_.filePath(QStringLiteral("error.log")));
    log.open(QIODevice::ReadOnly);
    errorText_ = QStringLiteral("apache2 did not take connections: ") +
                 QString::fromUtf8(process_->readAll()) + QString::fromUtf8(log.readAll());
    stop();
    return false;
}

void WebDavServer::stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        // On SIGTERM httpd's parent process ends its own children at once, cutting off answers
        // under way, so they need no separate kill here.
        process_->terminate();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}

qint64 WebDavServer::bytesSent(const QString& relativePath) const {
    QFile log(root_.filePath(QStringLiteral("access.log")));
    if (!log.open(QIODevice::ReadOnly)) return 0;
    // An empty path means no filter; "film.mp4" is compared as "/film.mp4", since logged paths
    // start at the root.
    const QByteArray wanted =
        relativePath.isEmpty() ? QByteArray() : (QLatin1Char('/') + relativePath).toUtf8();
    qint64 total = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The empty piece after the last newline has one field and is dropped here. The status is
        // not looked at, so the body of a 401 answer counts too.
        if (fields.size() != 4 || fields[0] != "GET") continue;
        if (!wanted.isEmpty() && QByteArray::fromPercentEncoding(fields[1]) != wanted) continue;
        // "GET /film.mp4 206 1000" adds 1000. Two reads of the same range add up to 2000, so the
        // total can exceed the file's size.
        total += fields[3].toLongLong();  // "-" for none reads as 0
    }
    return total;
}

int WebDavServer::getCount() const {
    QFile log(root_.filePath(QStringLiteral("access.log")));
    if (!log.open(QIODevice::ReadOnly)) return 0;
    int count = 0;
    // Counts GETs of any status, a login challenge included. httpd logs a request when it is done
    // with it, so one still being answered is not in the count yet.
    for (const QByteArray& line : log.readAll().split('\n')) count += line.startsWith("GET ") ? 1 : 0;
    return count;
}
