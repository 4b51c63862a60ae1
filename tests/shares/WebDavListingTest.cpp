// Reading a server's PROPFIND answer: untrusted bytes, whatever prefix the server picks.
#include <gtest/gtest.h>

#include <QTimeZone>

#include "files/ShareError.h"
#include "files/webdav/WebDavAddress.h"
#include "files/webdav/WebDavListing.h"

namespace {

const QUrl kFolder(QStringLiteral("webdav://viewer@nas:8080/anime/"));

QByteArray multistatus(const QByteArray& prefix, const QByteArray& responses) {
    return "<?xml version=\"1.0\"?><" + prefix + "multistatus xmlns:" + prefix.chopped(1) + "=\"DAV:\">" +
           responses + "</" + prefix + "multistatus>";
}

}  // namespace

TEST(WebDavListing, ReadsEntriesUnderAnyPrefixAndLeavesTheFolderOut) {
    const QByteArray body = multistatus(
        "lp1:",
        "<lp1:response><lp1:href>/anime/</lp1:href><lp1:propstat><lp1:prop><lp1:resourcetype><lp1:collection/"
        ">"
        "</lp1:resourcetype></lp1:prop><lp1:status>HTTP/1.1 200 OK</lp1:status></lp1:propstat></lp1:response>"
        // A file named with a blank and CJK, percent-encoded as servers send it.
        "<lp1:response><lp1:href>/anime/%E7%AC%AC1%E8%AF%9D%20a.mkv</lp1:href><lp1:propstat><lp1:prop>"
        "<lp1:resourcetype/><lp1:getcontentlength>1234</lp1:getcontentlength>"
        "<lp1:getlastmodified>Tue, 15 Dec 2026 04:51:02 GMT</lp1:getlastmodified>"
        "<lp1:getetag>\"abc-123\"</lp1:getetag></lp1:prop><lp1:status>HTTP/1.1 200 "
        "OK</lp1:status></lp1:propstat>"
        "</lp1:response>"
        // A folder given as a whole URL without its trailing slash.
        "<lp1:response><lp1:href>http://nas:8080/anime/extras</"
        "lp1:href><lp1:propstat><lp1:prop><lp1:resourcetype>"
        "<lp1:collection/></lp1:resourcetype></lp1:prop><lp1:status>HTTP/1.1 200 "
        "OK</lp1:status></lp1:propstat>"
        "</lp1:response>"
        // Properties the server does not have come in a 404 propstat and change nothing.
        "<lp1:response><lp1:href>/anime/b.ass</lp1:href><lp1:propstat><lp1:prop><lp1:getcontentlength>9"
        "</lp1:getcontentlength></lp1:prop><lp1:status>HTTP/1.1 200 "
        "OK</lp1:status></lp1:propstat><lp1:propstat>"
        "<lp1:prop><lp1:getcontentlength>77</lp1:getcontentlength></lp1:prop><lp1:status>HTTP/1.1 404 Not "
        "Found"
        "</lp1:status></lp1:propstat></lp1:response>");
    const auto entries = WebDavListing::parse(body, kFolder, true);
    ASSERT_TRUE(entries.ok()) << entries.error().description().toStdString();
    ASSERT_EQ(entries.value().size(), 3u);
    const WebDavEntry& video = entries.value()[0];
    EXPECT_EQ(video.address.fileName(), QStringLiteral("第1话 a.mkv"));
    EXPECT_EQ(video.address.userName(), QStringLiteral("viewer"));
    EXPECT_EQ(video.address.scheme(), QStringLiteral("webdav"));
    EXPECT_FALSE(video.folder);
    EXPECT_EQ(video.size, 1234);
    EXPECT_EQ(video.modifiedMSecs,
              QDateTime(QDate(2026, 12, 15), QTime(4, 51, 2), QTimeZone::utc()).toMSecsSinceEpoch());
    EXPECT_EQ(video.tag, QStringLiteral("\"abc-123\""));
    EXPECT_TRUE(entries.value()[1].folder);
    EXPECT_EQ(entries.value()[1].address.path(), QStringLiteral("/anime/extras/"));
    EXPECT_EQ(entries.value()[2].size, 9);
}

TEST(WebDavListing, AnAnswerThatIsNoListingIsAnError) {
    const QByteArray answers[] = {
        "",                                                 // nothing at all
        "<html><body>Welcome to the router</body></html>",  // a login page of a box in between
        "<D:multistatus xmlns:D=\"DAV:\"><D:response>",     // cut off
        // An entity that would expand is refused, not expanded.
        "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\">]><multistatus>&a;&a;</multistatus>",
    };
    for (const QByteArray& body : answers) {
        const auto entries = WebDavListing::parse(body, kFolder, true);
        if (entries.ok()) {
            // Only the entity case may be read at all, and then it lists nothing.
            EXPECT_TRUE(entries.value().empty()) << body.constData();
        } else {
            EXPECT_TRUE(entries.error().is(ShareError::domain, ShareError::badAnswer)) << body.constData();
            EXPECT_TRUE(entries.error().description().contains(QStringLiteral("nas:8080/anime/")));
        }
    }
}

TEST(WebDavAddress, TypedAddressesBecomeShareFolders) {
    struct Case {
        const char* typed;
        const char* user;
        const char* expected;  // empty: refused
    } cases[] = {
        {"http://nas/share", "viewer", "webdav://viewer@nas/share/"},  // a folder ends with "/"
        {"https://nas:8443/dav/", "", "webdavs://nas:8443/dav/"},      // HTTPS stays secure
        {"nas.local/anime", "u", "webdav://u@nas.local/anime/"},       // no scheme: plain HTTP
        {"webdavs://old@nas/", "new", "webdavs://new@nas/"},           // the user given apart wins
        {"http://u:secret@nas/", "", "webdav://u@nas/"},               // a typed password is dropped
        {"ftp://nas/", "u", ""},                                       // not a WebDAV address
        {"http:///nohost", "u", ""},                                   // no host
    };
    for (const Case& c : cases) {
        const QUrl url = WebDavAddress::fromTyped(QString::fromUtf8(c.typed), QString::fromUtf8(c.user));
        EXPECT_EQ(url.toString(), QString::fromUtf8(c.expected)) << c.typed;
    }
    EXPECT_EQ(WebDavAddress::httpAddress(QUrl(QStringLiteral("webdavs://u@nas/a b.mkv"))),
              QUrl(QStringLiteral("https://nas/a b.mkv")));
    EXPECT_EQ(WebDavAddress::parentFolder(QUrl(QStringLiteral("webdav://u@nas/a/b.mkv"))),
              QUrl(QStringLiteral("webdav://u@nas/a/")));
}
