// An update answer and the decision whether to announce it; the version comparison must be
// antisymmetric.
#include "fuzz/FuzzSupport.h"
#include "network/JsonReader.h"
#include "network/Response.h"
#include "network/UpdateDecision.h"
#include "network/UpdateInfo.h"

// Runs arbitrary bytes through JSON parsing, response decoding and the announce decision, then
// compares the two decoded version strings in both orders. Bytes that fail to parse end the run
// early, so the decoder sees only parsed values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const Result<QJsonValue> parsed = JsonReader::parse(fuzz::bytes(data, size));
    if (!parsed) {
        return 0;
    }
    const Response<UpdateInfo> response = Response<UpdateInfo>::decode(parsed.value());
    (void)response.description();
    (void)UpdateDecision::shouldAnnounce(response, QStringLiteral("1"), QStringLiteral("0"));
    if (response.result) {
        const QString version = response.result->version;
        const QString other = response.result->shortVersion;
        const int forward = UpdateDecision::compareVersions(version, other);
        const int backward = UpdateDecision::compareVersions(other, version);
        // Only the signs have to mirror each other: 1 and -3 pass, while 1 and 1, or 1 and 0,
        // fail.
        if ((forward < 0) != (backward > 0) || (forward == 0) != (backward == 0)) {
            fuzz::fail("version comparison is not antisymmetric");
        }
    }
    return 0;
}
