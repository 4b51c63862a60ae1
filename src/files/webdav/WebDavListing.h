#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <vector>

#include "support/Result.h"

// One entry of a folder's listing as the server describes it.
struct WebDavEntry {
    QUrl address;  // webdav(s)://user@host/path, folders ending with "/"
    bool folder = false;
    qint64 size = 0;
    qint64 modifiedMSecs = 0;  // since the epoch, UTC; 0 when the server gave none
    QString tag;               // the entity tag as sent, quotes included; may be empty
};

// PROPFIND's request and its multistatus answer (untrusted bytes: read with pugixml, which
// expands no entities). Namespace prefixes are the server's choice, so elements are matched
// by their local names in the DAV: namespace's vocabulary.
namespace WebDavListing {

// The body of a PROPFIND that asks for what a WebDavEntry holds.
QByteArray request();
// The entries of the answer for the folder (or file) asked about, hrefs resolved against
// it. The folder itself (the entry whose path is the asked path) is left out when
// withoutSelf; entries with no usable href are skipped. An answer that is no multistatus
// document is an error.
Result<std::vector<WebDavEntry>> parse(const QByteArray& body, const QUrl& asked, bool withoutSelf);

}  // namespace WebDavListing
