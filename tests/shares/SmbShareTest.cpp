// Files on a real SMB share (Samba's smbd on loopback): listing, reading by position, stamps,
// logins and a server that goes away.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QIODevice>
#include <atomic>
#include <thread>
#include <vector>

#include "files/FileHasher.h"
#include "files/ShareError.h"
#include "files/smb/SmbDevice.h"
#include "files/smb/SmbFileManager.h"
#include "support/SmbServer.h"

namespace {

class SmbShare : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString why = SmbServer::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        manager.logins().setPassword(server.address(), SmbServer::kPassword);
    }
    FileRef file(const QString& path) { return manager.fileWithUrl(server.address(path)); }

    SmbServer server;
    SmbFileManager manager;
};

QByteArray pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 4093) & 0xff);
    return bytes;
}

}  // namespace

TEST_F(SmbShare, ListsReadsAndStampsFilesWithTheirCompanions) {
    const QByteArray content = pattern(FileHasher::kHashedLength + 1000);
    server.put(QStringLiteral("Show/第1话 a.mkv"), content);
    server.put(QStringLiteral("Show/第1话 a.ass"), "[Script Info]\n");
    server.put(QStringLiteral("Show/第1话 a.xml"), "<i/>");
    server.put(QStringLiteral("Show/Extras/x.mkv"), "x");

    const Result<FileList> files = manager.list(server.address(QStringLiteral("Show/")));
    ASSERT_TRUE(files.ok()) << files.error().description().toStdString();
    ASSERT_EQ(files.value().size(), 4u);
    FileRef video;
    for (const FileRef& f : files.value()) {
        if (f->url().fileName() == QStringLiteral("第1话 a.mkv")) video = f;
        if (f->url().path().endsWith(QStringLiteral("Extras/"))) {
            EXPECT_EQ(f->type(), FileType::folder);
        }
    }
    ASSERT_TRUE(video);
    EXPECT_EQ(video->fileSize(), content.size());
    const auto stamp = video->stamp();
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->size, content.size());
    EXPECT_EQ(stamp->modifiedMSecs / 1000,
              QFileInfo(server.shareFolder() + QStringLiteral("/Show/第1话 a.mkv"))
                  .lastModified()
                  .toSecsSinceEpoch());

    const Result<QString> hash = FileHasher::hash(*video);
    ASSERT_TRUE(hash.ok()) << hash.error().description().toStdString();
    EXPECT_EQ(hash.value(),
              QString::fromLatin1(
                  QCryptographicHash::hash(content.left(FileHasher::kHashedLength), QCryptographicHash::Md5)
                      .toHex()));
    auto opened = video->open();
    ASSERT_TRUE(opened.ok());
    QIODevice& device = *opened.value();
    for (const qint64 at : {content.size() - 10, qint64(5), qint64(1 << 20) - 3}) {
        ASSERT_TRUE(device.seek(at));
        EXPECT_EQ(device.read(100), content.mid(at, 100)) << at;
    }

    std::optional<Result<FileList>> subtitles, danmaku;
    video->companions(CompanionKind::subtitle, [&](const Result<FileList>& r) { subtitles = r; });
    video->companions(CompanionKind::danmaku, [&](const Result<FileList>& r) { danmaku = r; });
    ASSERT_TRUE(subtitles && subtitles->ok() && danmaku && danmaku->ok());
    ASSERT_EQ(subtitles->value().size(), 1u);
    EXPECT_EQ(subtitles->value().front()->url().fileName(), QStringLiteral("第1话 a.ass"));
    ASSERT_EQ(danmaku->value().size(), 1u);

    EXPECT_FALSE(file(QStringLiteral("Show/gone.mkv"))->exists());
    const auto gone = file(QStringLiteral("Show/gone.mkv"))->open();
    ASSERT_FALSE(gone.ok());
    EXPECT_TRUE(gone.error().is(ShareError::domain, ShareError::notFound))
        << gone.error().description().toStdString();
}

TEST_F(SmbShare, ARefusedOrMissingPasswordSaysSo) {
    server.put(QStringLiteral("a.mkv"), "x");
    manager.logins().setPassword(server.address(), QStringLiteral("wrong"));
    Result<FileList> files = manager.list(server.address());
    ASSERT_FALSE(files.ok());
    EXPECT_TRUE(files.error().is(ShareError::domain, ShareError::authenticationFailed))
        << files.error().description().toStdString();
    manager.logins().forget(server.address());
    files = manager.list(server.address());
    ASSERT_FALSE(files.ok());
    EXPECT_TRUE(files.error().is(ShareError::domain, ShareError::passwordNeeded))
        << files.error().description().toStdString();
}

TEST_F(SmbShare, AServerThatStopsMidReadGivesAnErrorAndNoHang) {
    server.put(QStringLiteral("ep.mkv"), pattern(8 * 1024 * 1024));
    auto opened = file(QStringLiteral("ep.mkv"))->open();
    ASSERT_TRUE(opened.ok());
    QIODevice& device = *opened.value();
    EXPECT_EQ(device.read(1000).size(), 1000);
    server.stop();
    ASSERT_TRUE(device.seek(7 * 1024 * 1024));
    char buffer[1000];
    EXPECT_EQ(device.read(buffer, sizeof buffer), -1);
    auto* smb = dynamic_cast<SmbDevice*>(&device);
    ASSERT_NE(smb, nullptr);
    ASSERT_TRUE(smb->error().has_value());
    EXPECT_EQ(smb->error()->domain(), ShareError::domain);
}

// The hash on a worker and libVLC's reads of the same episode run at once: libsmbclient,
// entered from two threads together, corrupts its own state and aborts the program.
TEST_F(SmbShare, ReadsFromSeveralThreadsAtOnceGiveTheRightBytes) {
    const QByteArray content = pattern(3 * 1024 * 1024 + 11);
    server.put(QStringLiteral("ep.mkv"), content);
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int round = 0; round < 3; ++round) {
                const Result<QByteArray> bytes = file(QStringLiteral("ep.mkv"))->readBytes();
                if (!bytes || bytes.value() != content) ++wrong;
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
}
