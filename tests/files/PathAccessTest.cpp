// The real reason a named file or folder cannot be read. Permission is checked in a child
// process without privileges when the tests run as root, whom permissions do not stop.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "files/FolderReader.h"
#include "files/PathAccess.h"
#include "support/TestProfile.h"

namespace {

// The error number readError gives for the path, as an unprivileged user would get it.
int errorNumberAsUser(const QString& path) {
    if (geteuid() != 0) {
        const std::optional<Error> error = PathAccess::readError(path);
        return error ? error->code() : 0;
    }
    const pid_t child = fork();
    if (child == 0) {
        // nobody
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(255);
        }
        const std::optional<Error> error = PathAccess::readError(path);
        _exit(error ? error->code() : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(PathAccess, GivesTheRealReason) {
    const QString root = tovalu::test::TestProfile::makeDir(QStringLiteral("access"));
    // Everyone may reach the folder of this test, so that only the modes below decide.
    for (QString dir = root; dir.startsWith(tovalu::test::TestProfile::root()); dir = QFileInfo(dir).path()) {
        QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    }
    QDir().mkpath(root + "/open");
    QDir().mkpath(root + "/locked");
    for (const QString& name : {QStringLiteral("open/video.mkv"), QStringLiteral("locked/video.mkv")}) {
        QFile file(root + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QFile::setPermissions(root + "/open/video.mkv", QFileDevice::ReadOwner | QFileDevice::ReadOther);
    QFile::setPermissions(root + "/locked",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const struct {
        const char* name;
        QString path;
        int errorNumber;
    } cases[] = {
        {"a readable file", root + "/open/video.mkv", 0},
        {"a readable folder", root + "/open", 0},
        {"a file in a folder the user may not enter", root + "/locked/video.mkv", EACCES},
        {"a folder the user may not list", root + "/locked", EACCES},
        {"a missing file", root + "/open/gone.mkv", ENOENT},
        {"a file taken for a folder", root + "/open/video.mkv/inner.mkv", ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorNumberAsUser(c.path), c.errorNumber);
    }
    // What the user reads: the path and the reason in words.
    const Error denied = FolderReader::readError(root + "/locked", EACCES);
    EXPECT_TRUE(denied.description().contains(QStringLiteral("没有读取权限")));
    const std::optional<Error> missing = PathAccess::readError(root + "/open/gone.mkv");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->description(),
              QStringLiteral("无法读取“%1”：文件或文件夹不存在").arg(root + "/open/gone.mkv"));
}
