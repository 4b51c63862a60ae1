// Files on a real WebDAV share (Apache's mod_dav on loopback): listing, reading by range,
// stamps, logins and the ways a server fails.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIODevice>

#include "files/FileHasher.h"
#include "files/ShareError.h"
#include "files/webdav/WebDavDevice.h"
#include "files/webdav/WebDavFile.h"
#include "files/webdav/WebDavFileManager.h"
#include "support/WebDavServer.h"

namespace {

// More than the hashed part, never the same byte pattern twice in a row.
QByteArray videoBytes(qint64 size) {
    // Left unfilled because the loop below writes each byte before the array is returned.
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed start value gives the same bytes in each run, so a failure can be repeated. It must
    // not be zero: the shifts and XORs below would then yield zero for ever.
    quint32 x = 2463534242u;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

// Each test gets a fresh manager and no server until it calls startServer(), so a test can choose
// the server's options first.
class WebDavShare : public ::testing::Test {
protected:
    // A failed start returns from this helper only, before any password is set. On success the
    // right password is already stored, so a test that needs another one has to change it
    // afterwards.
    void startServer(WebDavServer::Options options = {}) {
        server_ = std::make_unique<WebDavServer>(options);
        ASSERT_TRUE(server_->start()) << server_->errorText().toStdString();
        manager_.logins().setPassword(server_->address(), WebDavServer::kPassword);
    }
    Result<FileList> list(const QString& folder = QString()) {
        return manager_.list(server_->address(folder));
    }
    FileRef file(const QString& path) { return manager_.fileWithUrl(server_->address(path)); }

    // Declared before manager_, so it is destroyed after it: the server object still exists while
    // the manager is torn down.
    std::unique_ptr<WebDavServer> server_;
    WebDavFileManager manager_;
};

// A folder's URL ends in a slash, which leaves fileName() empty. Taking the last two sections
// instead turns "/anime/extras/" into "extras/", and the kept slash tells folders from files in
// the expected lists.
QStringList namesOf(const FileList& files) {
    QStringList names;
    for (const FileRef& f : files) {
        names << (f->type() == FileType::folder ? f->url().path().section(QLatin1Char('/'), -2)
                                                : f->url().fileName());
    }
    // Sorted so that the tests do not depend on the order in which the server lists its entries.
    names.sort();
    return names;
}

}  // namespace

TEST_F(WebDavShare, ListsFilesAndFoldersWithSizeTimeAndTag) {
    startServer();
    // The spaces, brackets and Chinese characters have to survive the escaping in URLs on the way
    // out and back.
    server_->put(QStringLiteral("anime/第1话 [1080p].mkv"), QByteArray(5000, 'v'));
    server_->put(QStringLiteral("anime/第1话 [1080p].ass"), "[Script Info]\n");
    server_->put(QStringLiteral("anime/extras/x.mkv"), "x");
    const Result<FileList> files = list(QStringLiteral("anime/"));
    ASSERT_TRUE(files.ok()) << files.error().description().toStdString();
    // The full comparison also shows that the folder asked for is not among its own entries,
    // though a WebDAV listing of depth 1 reports it, and that extras/x.mkv one level down stays
    // out.
    EXPECT_EQ(namesOf(files.value()),
              (QStringList{QStringLiteral("extras/"), QStringLiteral("第1话 [1080p].ass"),
                           QStringLiteral("第1话 [1080p].mkv")}));
    for (const FileRef& f : files.value()) {
        if (f->url().fileName() != QStringLiteral("第1话 [1080p].mkv")) continue;
        EXPECT_EQ(f->fileSize(), 5000);
        const auto stamp = f->stamp();
        ASSERT_TRUE(stamp.has_value());
        const QFileInfo local(server_->shareFolder() + QStringLiteral("/anime/第1话 [1080p].mkv"));
        EXPECT_EQ(stamp->size, 5000);
        // HTTP dates carry whole seconds.
        EXPECT_EQ(stamp->modifiedMSecs / 1000, local.lastModified().toMSecsSinceEpoch() / 1000);
        EXPECT_FALSE(stamp->tag.isEmpty());
    }
}

TEST_F(WebDavShare, AStampChangesWithTheContentAndAMissingFileHasNone) {
    startServer();
    server_->put(QStringLiteral("ep.mkv"), "first");
    const FileRef ep = file(QStringLiteral("ep.mkv"));
    const auto before = ep->stamp();
    ASSERT_TRUE(before.has_value());
    // The new text has 7 bytes where the old had 5, so the size shows the change even when both
    // writes fall within the same second. The same FileRef is asked again, so an answer remembered
    // from the first call would fail here.
    server_->put(QStringLiteral("ep.mkv"), "second!");
    const auto after = ep->stamp();
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(before->tag, after->tag);
    EXPECT_EQ(after->size, 7);

    const FileRef gone = file(QStringLiteral("gone.mkv"));
    EXPECT_FALSE(gone->stamp().has_value());
    EXPECT_FALSE(gone->exists());
    // The missing file is reported by open() itself, not left for the first read to discover.
    const auto opened = gone->open();
    ASSERT_FALSE(opened.ok());
    EXPECT_TRUE(opened.error().is(ShareError::domain, ShareError::notFound));
}

TEST_F(WebDavShare, RandomReadsGiveTheFileBytesAndTheHashReadsOnlyWhatItNeeds) {
    startServer();
    // The 3 MiB and 17 bytes after the hashed part give the byte count below something to catch:
    // fetching the whole file would exceed its limit.
    const QByteArray content = videoBytes(FileHasher::kHashedLength + 3 * 1024 * 1024 + 17);
    server_->put(QStringLiteral("big.mkv"), content);
    const FileRef big = file(QStringLiteral("big.mkv"));

    // Hashed on a worker, as the player does.
    std::optional<FileHasher::Hashed> hashed;
    // Declared after hashed, so it is destroyed first, while the variable that the callback writes
    // to still exists.
    QObject context;
    FileHasher::hashInBackground(big, &context, [&](const FileHasher::Hashed& h) { hashed = h; });
    // Keeps handling events while it waits, for up to 60 seconds; a plain blocking wait would keep
    // this thread from running anything queued to it.
    QTRY_VERIFY_WITH_TIMEOUT(hashed.has_value(), 60000);
    ASSERT_TRUE(hashed->hash.ok()) << hashed->hash.error().description().toStdString();
    EXPECT_EQ(hashed->hash.value(),
              QString::fromLatin1(
                  QCryptographicHash::hash(content.left(FileHasher::kHashedLength), QCryptographicHash::Md5)
                      .toHex()));
    // Up to 64 KiB beyond the hashed part is allowed. This has to be checked before the reads
    // below, which fetch more of the same file.
    EXPECT_LE(server_->bytesSent(QStringLiteral("big.mkv")), FileHasher::kHashedLength + 64 * 1024);
    ASSERT_TRUE(hashed->stamp.has_value());
    EXPECT_EQ(hashed->stamp->size, content.size());

    auto opened = big->open();
    ASSERT_TRUE(opened.ok());
    QIODevice& device = *opened.value();
    EXPECT_FALSE(device.isSequential());
    EXPECT_EQ(device.size(), content.size());
    // The order of the rows matters: the read at 6 follows the one at 5 so that it can be answered
    // from what that one fetched.
    struct Read {
        qint64 at;
        qint64 length;
    } reads[] = {
        {content.size() - 10, 100},          // the tail: only what is there
        {5, 3},                              // a small read far away
        {6, 1},                              // within the window just fetched
        {1024 * 1024 - 2, 4},                // across where a window would end
        {0, WebDavDevice::kMaxFetch + 100},  // more than one request gives: the rest follows
    };
    for (const Read& r : reads) {
        ASSERT_TRUE(device.seek(r.at));
        const QByteArray got = device.read(r.length);
        const QByteArray expected = content.mid(r.at, r.length);
        // Holds when no more came than the file has there. At the tail 10 bytes are expected for
        // the 100 asked: getting 10 gives min(10, 10) and passes, while 11 would give 10 and fail.
        // A shorter read is accepted.
        EXPECT_EQ(got.size(), std::min(expected.size(), qsizetype(got.size())));
        EXPECT_TRUE(got == expected.left(got.size())) << "at " << r.at;
        // Without this an empty read would pass both checks above, since nothing equals the first
        // zero bytes of anything.
        EXPECT_GT(got.size(), 0);
    }
    ASSERT_TRUE(device.seek(content.size()));
    EXPECT_EQ(device.read(10).size(), 0);
}

TEST_F(WebDavShare, LoginsAreGivenAsTheServerAsksAndARefusedOneSaysSo) {
    struct Case {
        WebDavServer::Auth auth;
        std::optional<QString> password;
        int expectedError;  // 0: lists
    } cases[] = {
        {WebDavServer::Auth::basic, WebDavServer::kPassword, 0},
        {WebDavServer::Auth::digest, WebDavServer::kPassword, 0},
        {WebDavServer::Auth::basic, QStringLiteral("wrong"), ShareError::authenticationFailed},
        {WebDavServer::Auth::digest, QStringLiteral("wrong"), ShareError::authenticationFailed},
        // Nobody gave a password: the user is asked for one, not told it was wrong.
        {WebDavServer::Auth::basic, std::nullopt, ShareError::passwordNeeded},
    };
    for (const Case& c : cases) {
        // Stores the right password again in each round, so the case's own login has to be set
        // after this call.
        startServer({.auth = c.auth});
        server_->put(QStringLiteral("a.mkv"), "x");
        if (c.password) {
            manager_.logins().setPassword(server_->address(), *c.password);
        } else {
            // Takes away the password that startServer() has just stored; otherwise this case
            // would log in and list.
            manager_.logins().forget(server_->address());
        }
        const Result<FileList> files = list();
        if (c.expectedError == 0) {
            ASSERT_TRUE(files.ok()) << files.error().description().toStdString();
            EXPECT_EQ(namesOf(files.value()), QStringList{QStringLiteral("a.mkv")});
        } else {
            ASSERT_FALSE(files.ok());
            EXPECT_TRUE(files.error().is(ShareError::domain, c.expectedError))
                << files.error().description().toStdString();
            // The text looked for is the refused password itself: a message that repeated it would
            // fail here.
            EXPECT_FALSE(files.error().description().contains(QStringLiteral("wrong")));
        }
        // Assigning the next server would build the new one before destroying this one, so this
        // one is ended first.
        server_.reset();
    }
}

TEST_F(WebDavShare, AServerThatStopsMidReadGivesAClearErrorAndNoHang) {
    startServer();
    // Longer than what the first read buffers, so that a read far on must ask the server.
    server_->put(QStringLiteral("ep.mkv"), videoBytes(3 * WebDavDevice::kStreamBuffer));
    // The FileRef is a temporary that ends with this statement; the device has to go on working
    // without it.
    auto opened = file(QStringLiteral("ep.mkv"))->open();
    ASSERT_TRUE(opened.ok());
    QIODevice& device = *opened.value();
    EXPECT_EQ(device.read(1000).size(), 1000);
    server_->stop();
    // Still inside the file, which is three buffers long, so the failure below cannot be mistaken
    // for its end. The seek succeeds with the server gone: only reading needs it.
    ASSERT_TRUE(device.seek(2 * WebDavDevice::kStreamBuffer + 10));
    char buffer[1000];
    // This overload returns -1 on failure and 0 at the end; the one returning a QByteArray gives
    // an empty array for both.
    EXPECT_EQ(device.read(buffer, sizeof buffer), -1);
    auto* share = dynamic_cast<WebDavDevice*>(&device);
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(share->error().has_value());
    EXPECT_TRUE(share->error()->is(ShareError::domain, ShareError::unreachable));
    EXPECT_TRUE(device.errorString().contains(QStringLiteral("127.0.0.1")));
    // Asking again fails the same way rather than waiting.
    EXPECT_EQ(device.read(buffer, sizeof buffer), -1);
}

// Read front to back, the bytes come from one GET as they arrive: a server gone meanwhile ends
// the reading with its error after the good bytes, never with wrong ones or a hang.
TEST_F(WebDavShare, AServerThatStopsDuringAFrontToBackReadEndsItWithAClearError) {
    startServer();
    const QByteArray content = videoBytes(3 * WebDavDevice::kStreamLength);
    server_->put(QStringLiteral("ep.mkv"), content);
    auto opened = file(QStringLiteral("ep.mkv"))->open();
    ASSERT_TRUE(opened.ok());
    QIODevice& device = *opened.value();
    QByteArray got = device.read(1000);
    ASSERT_EQ(got.size(), 1000);
    server_->stop();
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 n = 0;
    while ((n = device.read(chunk.data(), chunk.size())) > 0) got.append(chunk.constData(), n);
    // The loop stops at 0 as well as at -1. A 0 here would pass for a normal end, and the player
    // would take the cut file for a whole one.
    EXPECT_EQ(n, -1);
    // Shows that the stop really cut the reading short; if everything had already been buffered,
    // the test would prove nothing.
    EXPECT_LT(got.size(), content.size());
    EXPECT_TRUE(got == content.left(got.size()));
    auto* share = dynamic_cast<WebDavDevice*>(&device);
    ASSERT_TRUE(share && share->error());
    EXPECT_TRUE(share->error()->is(ShareError::domain, ShareError::unreachable))
        << share->error()->description().toStdString();
}

TEST_F(WebDavShare, AnUntrustedCertificateIsRefusedWithAClearError) {
    // startServer() also stores the right password, so a missing login cannot be the reason for
    // the refusal.
    startServer({.tls = true});
    server_->put(QStringLiteral("a.mkv"), "x");
    const Result<FileList> files = list();
    ASSERT_FALSE(files.ok());
    EXPECT_TRUE(files.error().is(ShareError::domain, ShareError::badCertificate))
        << files.error().description().toStdString();
    // The word is Chinese for "certificate": the message has to name the cause to the user.
    EXPECT_TRUE(files.error().description().contains(QStringLiteral("证书")));
}

TEST_F(WebDavShare, CompanionsComeFromTheFolderListing) {
    startServer();
    // One entry for each rule: ep01.xml and ep01.sc.ass belong to ep01.mkv, ep02.xml belongs to
    // another episode, and the last path makes a folder called ep01.ass.
    for (const char* name :
         {"s/ep01.mkv", "s/ep01.xml", "s/ep01.sc.ass", "s/ep02.xml", "s/ep01.ass/inner.txt"}) {
        server_->put(QString::fromUtf8(name), "x");
    }
    const FileRef ep = file(QStringLiteral("s/ep01.mkv"));
    std::optional<Result<FileList>> danmaku, subtitles;
    ep->companions(CompanionKind::danmaku, [&](const Result<FileList>& r) { danmaku = r; });
    ep->companions(CompanionKind::subtitle, [&](const Result<FileList>& r) { subtitles = r; });
    // No events are handled between the calls and this check, so both callbacks must have run
    // before companions() returned. The order of the terms keeps an empty optional from being
    // read.
    ASSERT_TRUE(danmaku && danmaku->ok() && subtitles && subtitles->ok());
    EXPECT_EQ(namesOf(danmaku->value()), QStringList{QStringLiteral("ep01.xml")});
    // A folder named like a subtitle is none.
    EXPECT_EQ(namesOf(subtitles->value()), QStringList{QStringLiteral("ep01.sc.ass")});
    // A companion reads like any file of the share.
    const auto bytes = danmaku->value().front()->readBytes();
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes.value(), QByteArray("x"));
}

TEST_F(WebDavShare, ATenThousandEntryFolderLists) {
    startServer();
    const QString folder = server_->shareFolder() + QStringLiteral("/many");
    QDir().mkpath(folder);
    for (int i = 0; i < 10000; ++i) {
        // The number is padded to five digits, 7 giving "episode 00007.mkv", so sorting by text is
        // also sorting by number. Each file is closed at the end of its round, which keeps the
        // count of open files at one.
        QFile f(folder + QStringLiteral("/episode %1.mkv").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const Result<FileList> files = list(QStringLiteral("many/"));
    ASSERT_TRUE(files.ok()) << files.error().description().toStdString();
    ASSERT_EQ(files.value().size(), 10000u);
    EXPECT_EQ(namesOf(files.value()).front(), QStringLiteral("episode 00000.mkv"));
}
