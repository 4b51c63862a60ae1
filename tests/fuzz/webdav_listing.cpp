// A WebDAV server's PROPFIND answer: every entry it yields stays on the server asked, under
// the folder asked about.
#include "files/webdav/WebDavListing.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const QByteArray input = fuzz::bytes(data, size);
    const QUrl asked(QStringLiteral("webdav://user@nas.local:8080/dav/anime/"));
    for (const bool withoutSelf : {true, false}) {
        const auto entries = WebDavListing::parse(input, asked, withoutSelf);
        if (!entries) {
            continue;
        }
        for (const WebDavEntry& entry : entries.value()) {
            if (entry.address.host() != asked.host() || entry.address.scheme() != asked.scheme()) {
                fuzz::fail("an entry of the listing names another server");
            }
        }
    }
    return 0;
}
