// SMB shares where libsmbclient cannot be loaded: every use fails with a readable error, says
// so once in the log, and leaves local files and WebDAV shares working.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "files/FileManagers.h"
#include "files/ShareError.h"
#include "files/smb/SmbDevice.h"
#include "files/smb/SmbFileManager.h"
#include "files/smb/SmbLibrary.h"
#include "files/webdav/WebDavFileManager.h"
#include "support/WebDavServer.h"

namespace {

QStringList warnings;
void keepWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type >= QtWarningMsg)
        warnings.append(QString::fromUtf8(context.category) + QStringLiteral(": ") + text);
}

struct Missing {
    const char* name;
    const char* fileName;
    const char* why;  // a word of the loader's reason
};
void PrintTo(const Missing& missing, std::ostream* os) {
    *os << missing.fileName;
}

class SmbWithoutLibrary : public ::testing::TestWithParam<Missing> {
protected:
    void SetUp() override {
        SmbLibrary::useFileNameForTests(GetParam().fileName);
        warnings.clear();
        previous_ = qInstallMessageHandler(keepWarning);
    }
    void TearDown() override {
        qInstallMessageHandler(previous_);
        SmbLibrary::useFileNameForTests(nullptr);
    }
    static void expectUnavailable(const Error& error) {
        EXPECT_TRUE(error.is(ShareError::domain, ShareError::smbUnavailable))
            << error.description().toStdString();
        EXPECT_TRUE(error.description().contains(QStringLiteral("libsmbclient")));
        EXPECT_TRUE(error.description().contains(QStringLiteral("smb://viewer@127.0.0.1:1445/share/Show/")))
            << error.description().toStdString();
        EXPECT_TRUE(error.description().contains(QLatin1String(GetParam().why)))
            << error.description().toStdString();
        EXPECT_FALSE(error.description().contains(QStringLiteral("sesame")));
    }

    QtMessageHandler previous_ = nullptr;
};

const QUrl kShow(QStringLiteral("smb://viewer@127.0.0.1:1445/share/Show/"));

}  // namespace

TEST_P(SmbWithoutLibrary, FailsEveryUseWithAReadableErrorAndOneLogLine) {
    SmbFileManager manager;
    manager.logins().setPassword(kShow, QStringLiteral("open sesame"));

    const Result<FileList> listed = manager.list(kShow);
    ASSERT_FALSE(listed.ok());
    expectUnavailable(listed.error());

    const FileRef episode = manager.fileWithUrl(kShow.resolved(QUrl(QStringLiteral("Ep%2001.mkv"))));
    const Result<std::unique_ptr<QIODevice>> opened = episode->open();
    ASSERT_FALSE(opened.ok());
    expectUnavailable(opened.error());
    EXPECT_FALSE(episode->exists());
    EXPECT_FALSE(episode->stamp().has_value());

    // The device libVLC and the hash read through, made directly.
    SmbDevice device(episode->url(), 100, manager.logins());
    EXPECT_FALSE(device.isOpen());
    ASSERT_TRUE(device.error().has_value());
    expectUnavailable(*device.error());

    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("tovalu.files: ")));
    EXPECT_TRUE(warnings[0].contains(QLatin1String(GetParam().why))) << warnings[0].toStdString();
}

TEST_P(SmbWithoutLibrary, LeavesLocalFilesAndWebDavSharesWorking) {
    SmbFileManager smb;
    ASSERT_FALSE(smb.list(kShow).ok());

    QTemporaryDir folder;
    QFile local(folder.filePath(QStringLiteral("第1话.mkv")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("local bytes");
    local.close();
    const FileRef localFile = FileManagers::fileWithUrl(QUrl::fromLocalFile(local.fileName()));
    const Result<QByteArray> localBytes = localFile->readBytes();
    ASSERT_TRUE(localBytes.ok()) << localBytes.error().description().toStdString();
    EXPECT_EQ(localBytes.value(), "local bytes");

    if (!WebDavServer::installed()) GTEST_SKIP() << "Apache with mod_dav is not installed";
    WebDavServer server;
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    ASSERT_TRUE(server.put(QStringLiteral("Show/ep.mkv"), "webdav bytes"));
    WebDavFileManager webdav;
    webdav.logins().setPassword(server.address(), WebDavServer::kPassword);
    const Result<FileList> listed = webdav.list(server.address(QStringLiteral("Show/")));
    ASSERT_TRUE(listed.ok()) << listed.error().description().toStdString();
    ASSERT_EQ(listed.value().size(), 1u);
    const Result<QByteArray> bytes = listed.value().front()->readBytes();
    ASSERT_TRUE(bytes.ok()) << bytes.error().description().toStdString();
    EXPECT_EQ(bytes.value(), "webdav bytes");
}

// No such library; and a library that loads but is not libsmbclient (libz, which Qt links).
INSTANTIATE_TEST_SUITE_P(
    Loader, SmbWithoutLibrary,
    ::testing::Values(Missing{"Absent", "libsmbclient-absent.so.0", "libsmbclient-absent.so.0"},
                      Missing{"NotSmbclient", "libz.so.1", "smbc_new_context"}),
    [](const ::testing::TestParamInfo<Missing>& info) { return std::string(info.param.name); });
