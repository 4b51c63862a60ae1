// Logging in to a real WebDAV share: typed, kept in a vault, asked for, refused.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <deque>

#include "files/PasswordVault.h"
#include "files/ShareError.h"
#include "files/webdav/WebDavFileManager.h"
#include "session/ShareConnector.h"
#include "session/ShareLoginAsker.h"
#include "storage/ShareLocations.h"
#include "storage/Store.h"
#include "support/MemoryVault.h"
#include "support/TestProfile.h"
#include "support/WebDavServer.h"

using namespace tovalu::test;

namespace {

// Answers each question with the next scripted password (nothing: the user gives up).
class ScriptedAsker final : public ShareLoginAsker {
public:
    void askPassword(const Request& request, std::function<void(std::optional<QString>)> done) override {
        asked.push_back(request);
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        done(answer);
    }
    std::deque<std::optional<QString>> answers;
    std::vector<Request> asked;
};

class ShareLogin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        server.put(QStringLiteral("anime/ep01.mkv"), "x");
    }
    // Lists the share's folder and waits for the answer.
    Result<FileList> open(ShareConnector& connector, const std::optional<QString>& typed) {
        std::optional<Result<FileList>> answer;
        connector.open(server.address(QStringLiteral("anime/")), typed,
                       [&](const Result<FileList>& r) { answer = r; });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }, 30000)) << "no answer from the share";
        return answer.value_or(Error());
    }

    WebDavServer server;
    Store store{TestProfile::makeDir(QStringLiteral("store"))};
    ShareLocations locations{store, KeyName::webDavLoginInfo};
    ScriptedAsker asker;
};

}  // namespace

TEST_F(ShareLogin, WithoutAKeyringTheUserIsAskedEachTimeAndToldWhy) {
    NoPasswordVault vault;
    for (int run = 0; run < 2; ++run) {
        WebDavFileManager manager;  // a new run of the program knows no password
        ShareConnector connector(manager, vault, locations, asker);
        asker.answers = {WebDavServer::kPassword};
        const Result<FileList> listed = open(connector, std::nullopt);
        ASSERT_TRUE(listed.ok()) << listed.error().description().toStdString();
        EXPECT_EQ(listed.value().size(), 1u);
    }
    ASSERT_EQ(asker.asked.size(), 2u);
    for (const auto& request : asker.asked) {
        EXPECT_TRUE(request.why.contains(QStringLiteral("钥匙串")));
        EXPECT_FALSE(request.again);
        EXPECT_TRUE(request.share.password().isEmpty());
    }
    // Remembered: where and who, and nothing secret anywhere in the profile's files.
    const auto recent = locations.recent();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent.front().user, WebDavServer::kUser);
    EXPECT_EQ(recent.front().address.userName(), QString());
    QDirIterator files(TestProfile::root(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(WebDavServer::kPassword.toUtf8())) << f.fileName().toStdString();
    }
}

TEST_F(ShareLogin, ATypedPasswordIsKeptInTheVaultAndUsedWithoutAskingNextTime) {
    MemoryVault vault;
    {
        WebDavFileManager manager;
        ShareConnector connector(manager, vault, locations, asker);
        ASSERT_TRUE(open(connector, WebDavServer::kPassword).ok());
    }
    EXPECT_EQ(vault.kept.value(ShareConnector::vaultKey(server.address())), WebDavServer::kPassword);
    WebDavFileManager manager;
    ShareConnector connector(manager, vault, locations, asker);
    ASSERT_TRUE(open(connector, std::nullopt).ok());
    EXPECT_TRUE(asker.asked.empty());
}

TEST_F(ShareLogin, AWrongPasswordIsAskedForAgainOnceThenRefused) {
    struct Case {
        std::deque<std::optional<QString>> answers;
        int expectedAsks;
        int expectedError;  // 0: listed
    } cases[] = {
        {{QStringLiteral("wrong"), WebDavServer::kPassword}, 2, 0},  // right the second time
        {{QStringLiteral("wrong"), QStringLiteral("still wrong")}, 2, ShareError::authenticationFailed},
        {{std::nullopt}, 1, ShareError::passwordNeeded},  // the user gives up
    };
    for (const Case& c : cases) {
        MemoryVault vault;
        WebDavFileManager manager;
        ShareConnector connector(manager, vault, locations, asker);
        asker.asked.clear();
        asker.answers = c.answers;
        const Result<FileList> listed = open(connector, std::nullopt);
        EXPECT_EQ(int(asker.asked.size()), c.expectedAsks);
        if (c.expectedError == 0) {
            EXPECT_TRUE(listed.ok());
            ASSERT_EQ(asker.asked.size(), 2u);
            EXPECT_TRUE(asker.asked[1].again);
            EXPECT_EQ(vault.kept.size(), 1);
        } else {
            ASSERT_FALSE(listed.ok());
            EXPECT_TRUE(listed.error().is(ShareError::domain, c.expectedError))
                << listed.error().description().toStdString();
            EXPECT_TRUE(vault.kept.isEmpty());
        }
    }
}

// A share's file opened on its own after a restart (a recent file, the command line, the
// library): the keyring's password for the user last seen on that share, asked only without one.
TEST_F(ShareLogin, AFileOpenedOnItsOwnTakesTheKeyringsPasswordForTheRememberedUser) {
    const QUrl file = server.address(QStringLiteral("anime/ep01.mkv"));
    QUrl withoutUser = file;
    withoutUser.setUserName(QString());
    struct Case {
        const char* what;
        bool kept;
        std::deque<std::optional<QString>> answers;
        int expectedAsks;
        bool expectedReadable;
    } cases[] = {
        {"kept in the keyring: nobody is asked", true, {}, 0, true},
        {"nothing kept: asked once", false, {WebDavServer::kPassword}, 1, true},
        {"nothing kept, the user gives up", false, {std::nullopt}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryVault vault;
        if (c.kept) vault.kept.insert(ShareConnector::vaultKey(file), WebDavServer::kPassword);
        locations.remember({server.address().adjusted(QUrl::RemoveUserInfo), WebDavServer::kUser});
        WebDavFileManager manager;  // a new run: no password in memory
        ShareConnector connector(manager, vault, locations, asker);
        asker.asked.clear();
        asker.answers = c.answers;
        std::optional<Result<QList<QUrl>>> answer;
        const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/a.mkv"));
        connector.unlock({withoutUser, local}, [&](const Result<QList<QUrl>>& r) { answer = r; });
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }, 30000));
        EXPECT_EQ(int(asker.asked.size()), c.expectedAsks);
        if (!c.expectedReadable) {
            EXPECT_FALSE(answer->ok());
            continue;
        }
        ASSERT_TRUE(answer->ok()) << answer->error().description().toStdString();
        ASSERT_EQ(answer->value(), (QList<QUrl>{file, local}));
        // The password is the share manager's now, for every reader of the share.
        const Result<FileList> listed = manager.list(server.address(QStringLiteral("anime/")));
        EXPECT_TRUE(listed.ok()) << listed.error().description().toStdString();
        // Once unlocked, the share's other files go without a word.
        std::optional<Result<QList<QUrl>>> again;
        connector.unlock({file}, [&](const Result<QList<QUrl>>& r) { again = r; });
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(int(asker.asked.size()), c.expectedAsks);
    }
}

TEST(ShareLocationsStore, KeepsTheLatestFirstWithoutPasswordsAndSkipsWhatIsNoLocation) {
    Store store(TestProfile::makeDir(QStringLiteral("store")));
    ShareLocations locations(store, KeyName::webDavLoginInfo);
    for (int i = 0; i < ShareLocations::kKept + 2; ++i) {
        locations.remember({QUrl(QStringLiteral("webdav://nas/%1/").arg(i)), QStringLiteral("u")});
    }
    locations.remember({QUrl(QStringLiteral("webdav://u:secret@nas/3/")), QStringLiteral("u")});
    const auto recent = locations.recent();
    ASSERT_EQ(int(recent.size()), ShareLocations::kKept);
    EXPECT_EQ(recent.front().address, QUrl(QStringLiteral("webdav://nas/3/")));
    EXPECT_EQ(recent[1].address, QUrl(QStringLiteral("webdav://nas/9/")));
    EXPECT_FALSE(store.dataValue(persistedKey(KeyName::webDavLoginInfo))->contains("secret"));
    // Something else stored under the key (an older form, a hand edit) lists nothing.
    store.setData("{\"not\": \"a list\"}", persistedKey(KeyName::webDavLoginInfo));
    EXPECT_TRUE(locations.recent().empty());
}
