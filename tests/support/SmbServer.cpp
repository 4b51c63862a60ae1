/*
 * Runs a private smbd as a child process over one temporary folder, which holds the served files,
 * the generated smb.conf and Samba's own state. start() picks a port, writes the configuration,
 * registers the one user and then tries the port until a connection succeeds. The constructor
 * already makes the share folder, so files can be put on it before or after start(), but address()
 * carries a usable port only once start() has chosen one. stop() ends the per-connection children
 * before smbd itself; the destructor calls it, and so does start() when the port never answers.
 */
#include "support/SmbServer.h"

#include <signal.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// Truncating makes a second write to a path replace the old contents. A failed write returns -1,
// which never equals a size, so it comes out as false.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The processes whose parent is `parent`: smbd serves each connection from a child of its own.
QList<pid_t> childrenOf(pid_t parent) {
    QList<pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        // /proc also lists names such as "self" and "sys"; only the numeric ones are processes.
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can end between the listing and this open, so a missing file is passed over.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid …": the name may hold spaces, so read after its last ')'.
        const QByteArray line = stat.readAll();
        // For "812 (smbd) S 640 …" the +2 skips the bracket and the space after it, leaving "S 640
        // …": fields[0] is the state and fields[1] the parent's pid.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent) children.append(pid);
    }
    return children;
}

// Gone, or dead and waiting for its parent to reap it.
bool hasEnded(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    // "Z" marks a zombie, which keeps its /proc entry until smbd reaps it. Waiting for the entry
    // to vanish would make stop() depend on when smbd does that.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

}  // namespace

SmbServer::SmbServer() {
    // QTemporaryDir gives its folder to the owner alone, but smbd reads the share as the logged-in
    // user, who has to pass through this folder to reach it.
    QFile::setPermissions(root_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    QDir(root_.path()).mkpath(QStringLiteral("share"));
    QDir(root_.path()).mkpath(QStringLiteral("state"));
}

SmbServer::~SmbServer() {
    stop();
}

QString SmbServer::unavailableReason() {
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/smbd")))
        return QStringLiteral("smbd is not installed (scripts/install-deps)");
    if (::geteuid() != 0) return QStringLiteral("smbd needs root to serve a share");
    return QString();
}

QString SmbServer::shareFolder() const {
    return root_.filePath(QStringLiteral("share"));
}

bool SmbServer::put(const QString& relativePath, const QByteArray& bytes) const {
    const QString path = shareFolder() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The mode is set explicitly so that the share's user can read the file whatever umask the
    // tests run under.
    return writeFile(path, bytes) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

QUrl SmbServer::address(const QString& relativePath) const {
    QUrl url;
    url.setScheme(QStringLiteral("smb"));
    url.setUserName(kUser);
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port_);
    url.setPath(QStringLiteral("/share/") + relativePath);
    return url;
}

bool SmbServer::start() {
    // This also clears the error of an earlier attempt, as the reason is empty when the server can
    // run.
    errorText_ = unavailableReason();
    if (!errorText_.isEmpty()) return false;
    {
        // Listening on port 0 lets the system pick a free port. The end of the block closes the
        // probe, so that smbd can bind the same number.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
    }
    const QString state = root_.filePath(QStringLiteral("state"));
    // Samba's state paths are all turned to the temporary folder, away from any installed
    // server's. The port fills %1 first, then one call fills %2 to %4; "%m" has no digit, so it
    // stays for Samba to expand.
    const QString config =
        QStringLiteral(
            "[global]\n  smb ports = %1\n  bind interfaces only = yes\n  interfaces = 127.0.0.1\n"
            "  pid directory = %2\n  lock directory = %2\n  state directory = %2\n"
            "  cache directory = %2\n  private dir = %2\n  ncalrpc dir = %2/ncalrpc\n"
            "  log file = %2/log.%m\n  passdb backend = tdbsam:%2/passdb.tdb\n"
            "  server min protocol = SMB2\n  disable netbios = yes\n  map to guest = never\n"
            "  server role = standalone server\n  load printers = no\n  printing = bsd\n"
            "  printcap name = /dev/null\n  disable spoolss = yes\n"
            "[share]\n  path = %3\n  read only = yes\n  valid users = %4\n")
            .arg(port_)
            .arg(state, shareFolder(), kUser);
    const QString configPath = root_.filePath(QStringLiteral("smb.conf"));
    if (!writeFile(configPath, config.toUtf8())) {
        errorText_ = QStringLiteral("cannot write smb.conf");
        return false;
    }
    QProcess passwd;
    // The -c option makes smbpasswd use the configuration just written, so the user lands in the
    // private passdb.tdb. With -s it reads the new password from standard input, twice, one per
    // line.
    passwd.start(QStringLiteral("smbpasswd"),
                 {QStringLiteral("-c"), configPath, QStringLiteral("-a"), QStringLiteral("-s"), kUser});
    passwd.write((kPassword + QLatin1Char('\n') + kPassword + QLatin1Char('\n')).toUtf8());
    passwd.closeWriteChannel();
    if (!passwd.waitForFinished(30000) || passwd.exitCode() != 0) {
        errorText_ = QStringLiteral("smbpasswd failed: ") + QString::fromUtf8(passwd.readAllStandardError());
        return false;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // With -F smbd stays in the foreground, so process_ is the server itself and its pid is the
    // parent stop() looks for.
    process_->start(QStringLiteral("/usr/sbin/smbd"), {QStringLiteral("-F"), QStringLiteral("-s"), configPath,
                                                       QStringLiteral("--debug-stdout")});
    if (!process_->waitForStarted(10000)) {
        errorText_ = QStringLiteral("smbd did not start");
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && process_->state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port_));
        if (probe.waitForConnected(500)) return true;
        process_->waitForFinished(100);  // the pause between tries, ended early if it dies
    }
    // The output has to be read before stop(), which destroys process_.
    errorText_ = QStringLiteral("smbd did not take connections: ") + QString::fromUtf8(process_->readAll());
    stop();
    return false;
}

void SmbServer::stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        // A stopped server serves nothing more: the children serving open connections go
        // first, as smbd leaves them to notice its end in their own time.
        const QList<pid_t> children = childrenOf(pid_t(process_->processId()));
        // The list was taken while smbd still ran: once it has ended, its orphans get another
        // parent and childrenOf() could no longer find them.
        for (const pid_t child : children) ::kill(child, SIGKILL);
        // One bound of ten seconds is shared by all the children together.
        const QDeadlineTimer deadline(10000);
        for (const pid_t child : children) {
            while (!hasEnded(child) && !deadline.hasExpired()) QThread::yieldCurrentThread();
        }
        process_->terminate();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}
