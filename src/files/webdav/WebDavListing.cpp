/*
 * Writes the PROPFIND body and reads the multistatus answer into WebDavEntry values. parse() walks
 * the response elements, takes the path from each href, gathers the properties from the propstat
 * blocks that succeeded, and then gives the address its final slash form. The helpers look
 * elements up by local name and treat a missing one as an empty node, so an absent property leaves
 * the entry's default in place.
 */
#include "files/webdav/WebDavListing.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <cstring>
#include <pugixml.hpp>

#include "files/ShareError.h"

namespace {

// "D:href", "d:href" and "href" all give "href"; a null node has an empty name, which matches
// nothing searched for here.
const char* localName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node child(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (std::strcmp(localName(c), name) == 0) return c;
    }
    return {};
}

// Gives an empty string for a null node, so callers can pass on the result of child() unchecked.
QString text(const pugi::xml_node& node) {
    return QString::fromUtf8(node.child_value()).trimmed();
}

// RFC 1123 dates, as getlastmodified gives them ("Tue, 15 Dec 2026 04:51:02 GMT").
qint64 parseHttpDate(const QString& value) {
    // The format below has no zone field, so the suffix must go before parsing. The clock time is
    // then read as local time, and setTimeZone() relabels it as UTC without shifting it: 04:51:02
    // GMT stays 04:51:02.
    QString date = value;
    if (date.endsWith(QLatin1String(" GMT"))) date.chop(4);
    QDateTime parsed = QLocale::c().toDateTime(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!parsed.isValid()) parsed = QDateTime::fromString(value, Qt::RFC2822Date);
    if (!parsed.isValid()) return 0;
    parsed.setTimeZone(QTimeZone::utc());
    return parsed.toMSecsSinceEpoch();
}

// Makes paths comparable whether or not they end in a slash: "/films/" and "/films" both give
// "/films", while the root stays "/".
QString normalPath(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

}  // namespace

namespace WebDavListing {

QByteArray request() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<D:propfind xmlns:D=\"DAV:\"><D:prop>"
        "<D:resourcetype/><D:getcontentlength/><D:getlastmodified/><D:getetag/>"
        "</D:prop></D:propfind>");
}

Result<std::vector<WebDavEntry>> parse(const QByteArray& body, const QUrl& asked, bool withoutSelf) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(body.constData(), size_t(body.size()), pugi::parse_default, pugi::encoding_utf8);
    const pugi::xml_node root = document.document_element();
    // An empty body or a web page ends here too, as neither has a multistatus root.
    if (!parsed || std::strcmp(localName(root), "multistatus") != 0) {
        return ShareError::make(ShareError::badAnswer, asked);
    }
    const QString askedPath = normalPath(asked.path());
    std::vector<WebDavEntry> entries;
    for (pugi::xml_node response = root.first_child(); response; response = response.next_sibling()) {
        if (std::strcmp(localName(response), "response") != 0) continue;
        const QString href = text(child(response, "href"));
        if (href.isEmpty()) continue;
        // An href is a path or a whole URL; either way only its path counts, on the asked
        // server (a listing naming another host names nothing we may read with this login).
        const QUrl resolved = asked.resolved(QUrl(href, QUrl::StrictMode));
        if (!resolved.isValid() || resolved.path().isEmpty()) continue;
        WebDavEntry entry;
        entry.address = asked;
        entry.address.setPath(resolved.path(QUrl::FullyDecoded));
        for (pugi::xml_node propstat = response.first_child(); propstat; propstat = propstat.next_sibling()) {
            if (std::strcmp(localName(propstat), "propstat") != 0) continue;
            const QString status = text(child(propstat, "status"));
            // A server may answer in several blocks, listing properties it lacks under "HTTP/1.1
            // 404 Not Found"; those are passed over so that their empty elements don't overwrite
            // real values. A block without a status is accepted.
            if (!status.isEmpty() && !status.contains(QLatin1String(" 200"))) continue;
            const pugi::xml_node prop = child(propstat, "prop");
            if (const pugi::xml_node type = child(prop, "resourcetype"); type && child(type, "collection")) {
                entry.folder = true;
            }
            if (const pugi::xml_node length = child(prop, "getcontentlength")) {
                entry.size = text(length).toLongLong();
            }
            if (const pugi::xml_node modified = child(prop, "getlastmodified")) {
                entry.modifiedMSecs = parseHttpDate(text(modified));
            }
            if (const pugi::xml_node tag = child(prop, "getetag")) {
                entry.tag = text(tag);
            }
        }
        QString path = entry.address.path();
        // The slash must agree with the folder flag, because a WebDavFile made from the address
        // alone tells its type by it: the collection "/films/Show" becomes "/films/Show/", and a
        // file "/a.mkv/" becomes "/a.mkv".
        if (entry.folder && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
        if (!entry.folder && path.endsWith(QLatin1Char('/')) && path.size() > 1) path.chop(1);
        entry.address.setPath(path);
        // Compared without trailing slashes, as the server may name the folder asked for as
        // "/films/" plainly "/films". For depth 0 the caller keeps this entry: it is the answer.
        if (withoutSelf && normalPath(path) == askedPath) continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace WebDavListing
