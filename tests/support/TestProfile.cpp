/*
 * Gives a test process a throwaway home below the system's temporary folder and points HOME and
 * the XDG variables into it, so that code under test reads and writes there. setUp() makes the
 * root and hands over to renew(), which empties and rebuilds everything below it and can be run
 * again for a later case. The root path is the one piece of shared state: it is empty until
 * setUp() has run, and every other folder is derived from it.
 */
#include "support/TestProfile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <string>

namespace tovalu::test {

namespace {
QString& rootPath() {
    static QString path;
    return path;
}
// A case may leave folders without permissions behind (unreadable-folder tests): give them
// back to the owner so that the profile can be emptied.
void openUp(const QString& folder) {
    // The folder's own permissions come first: without read and execute on it, its entries could
    // not be listed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // A link is passed over because the call above would follow it and change a folder outside
        // the profile.
        if (!entry.isSymLink()) {
            openUp(entry.filePath());
        }
    }
}

}  // namespace

QString TestProfile::root() { return rootPath(); }
QString TestProfile::home() { return root() + "/home"; }
QString TestProfile::dataHome() { return root() + "/data"; }
QString TestProfile::configHome() { return root() + "/config"; }
QString TestProfile::cacheHome() { return root() + "/cache"; }

QString TestProfile::makeDir(const QString& name) {
    QString path = root() + "/work/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

void TestProfile::setUp() {
    // mkdtemp() writes the final name over the X's, so it needs this writable buffer, and the
    // result points into it.
    std::string tmpl = (QDir::tempPath() + "/tovalu-test-XXXXXX").toStdString();
    char* made = mkdtemp(tmpl.data());
    if (!made) {
        std::abort();
    }
    rootPath() = QString::fromLocal8Bit(made);
    renew();
    // A platform chosen by the caller is kept; QApplication reads the variable when it is
    // constructed.
    if (!getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}

void TestProfile::renew() {
    QDir rootDir(root());
    for (const QFileInfo& entry :
         rootDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // A link to a folder counts as a folder too, but is removed as a plain entry so that its
        // target stays whole.
        if (entry.isDir() && !entry.isSymLink()) {
            openUp(entry.filePath());
            QDir(entry.filePath()).removeRecursively();
        } else {
            QFile::remove(entry.filePath());
        }
    }
    for (const QString& dir : {home(), dataHome(), configHome(), cacheHome(), root() + "/runtime",
                               home() + "/Documents"}) {
        QDir().mkpath(dir);
    }
    QFile::setPermissions(root() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
    setenv("HOME", home().toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", dataHome().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", configHome().toLocal8Bit().constData(), 1);
    setenv("XDG_CACHE_HOME", cacheHome().toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root() + "/runtime").toLocal8Bit().constData(), 1);
    // Off the user's session bus: a test that wants one starts a private bus of its own.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_DOCUMENTS_DIR", (home() + "/Documents").toLocal8Bit().constData(), 1);
}

void TestProfile::tearDown() {
    // The empty root must be ruled out, as a QDir of an empty path means the current folder.
    if (getenv("TOVALU_KEEP_TEST_PROFILE") || root().isEmpty()) {
        return;
    }
    QDir(root()).removeRecursively();
}

}  // namespace tovalu::test
