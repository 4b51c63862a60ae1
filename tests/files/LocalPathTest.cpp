// File names are bytes: the ones that are not UTF-8 must still name their file through every
// step from the command line, a hand-over or a drop to the system call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

#include "files/FolderReader.h"
#include "files/LocalFile.h"
#include "files/LocalPath.h"
#include "files/PathAccess.h"
#include "support/TestProfile.h"

namespace {

// Makes a file of the given bytes under the test's folder (by system call: Qt cannot name it).
QByteArray makeFile(const QByteArray& path, const QByteArray& content = "x") {
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path.toStdString();
    EXPECT_EQ(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
    return path;
}

}  // namespace

TEST(LocalPath, EveryByteOfAPathSurvivesTheUrl) {
    const struct {
        const char* what;
        QByteArray path;
    } cases[] = {
        {"plain", "/videos/a.mkv"},
        {"UTF-8 with spaces", "/videos/第01话 [1080p].mkv"},
        {"a byte that is no UTF-8 at all", "/videos/bad\xff.mkv"},
        {"Latin-1 from an old archive", "/videos/caf\xe9/\xe9t\xe9.mp4"},
        {"a sequence cut short", "/videos/\xe7\xac.mkv"},
        {"a surrogate encoded as UTF-8", "/videos/\xed\xa0\x80.mkv"},
        {"what looks percent-encoded already", "/videos/100%25 %FF.mkv"},
        {"characters a URL gives meaning to", "/videos/a#b?c;d=e&f.mkv"},
        {"a folder keeps its slash", "/videos/season\xfe/"},
        {"backslashes and newlines are only bytes", "/videos/a\\b\nc.mkv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QUrl url = LocalPath::toUrl(c.path);
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(LocalPath::toNative(url), c.path);
        // And through the text a hand-over or the bus carries.
        EXPECT_EQ(LocalPath::toNative(QUrl(url.toString(QUrl::FullyEncoded))), c.path);
        EXPECT_EQ(LocalPath::toNative(QUrl::fromEncoded(url.toEncoded())), c.path);
    }
    // UTF-8 paths give the URL Qt itself would make, so that the two compare equal.
    EXPECT_EQ(LocalPath::toUrl("/videos/第01话 #1.mkv"), QUrl::fromLocalFile("/videos/第01话 #1.mkv"));
    // Relative paths are taken from the folder given; absolute ones are not.
    EXPECT_EQ(LocalPath::toNative(LocalPath::toUrl("a\xff.mkv", "/home/\xfe")), "/home/\xfe/a\xff.mkv");
    EXPECT_EQ(LocalPath::toNative(LocalPath::toUrl("/b.mkv", "/home")), "/b.mkv");
    EXPECT_TRUE(LocalPath::toNative(QUrl("https://example.invalid/a.mkv")).isEmpty());
}

TEST(LocalPath, NamesThatAreNotUtf8AreListedReadAndReported) {
    const QByteArray root = QFile::encodeName(tovalu::test::TestProfile::makeDir(QStringLiteral("bytes")));
    const QByteArray folder = root + "/season\xfe";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    makeFile(folder + "/bad\xff.mkv", "12345");
    makeFile(folder + "/good.mkv");

    const auto listed = FolderReader::list(LocalPath::toUrl(folder + "/"));
    ASSERT_TRUE(listed.ok()) << listed.error().description().toStdString();
    QList<QByteArray> paths;
    for (const QUrl& url : listed.value()) {
        paths.append(LocalPath::toNative(url));
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (QList<QByteArray>{folder + "/bad\xff.mkv", folder + "/good.mkv"}));

    const QUrl bad = LocalPath::toUrl(folder + "/bad\xff.mkv");
    EXPECT_EQ(LocalFile(bad).fileSize(), 5);
    EXPECT_FALSE(PathAccess::readError(bad));

    const struct {
        const char* what;
        QUrl url;
        int errorNumber;
    } failures[] = {
        {"missing", LocalPath::toUrl(folder + "/gone\xff.mkv"), ENOENT},
        // The system would stop at the NUL and open good.mkv instead.
        {"a NUL inside", LocalPath::toUrl(folder + QByteArray("/good.mkv\0.srt", 14)), EINVAL},
        {"not a local file", QUrl("https://example.invalid/a.mkv"), ENOENT},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.what);
        const std::optional<Error> error = PathAccess::readError(c.url);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.errorNumber);
    }
}

TEST(LocalPath, MessagesShowOnlyTheStartOfAHugePath) {
    const QString huge = QStringLiteral("/videos/") + QString(1 << 20, QLatin1Char('a')) + ".mkv";
    const std::optional<Error> error = PathAccess::readError(QUrl::fromLocalFile(huge));
    ASSERT_TRUE(error);
    EXPECT_LT(error->description().size(), 2 * LocalPath::kShownLength);
    EXPECT_TRUE(error->description().contains(QString::number(huge.size())));
    EXPECT_EQ(LocalPath::shown(QStringLiteral("/videos/a.mkv")), QStringLiteral("/videos/a.mkv"));
}
