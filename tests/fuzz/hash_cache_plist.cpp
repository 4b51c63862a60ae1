// The file-hash cache's property list. Whatever the bytes, reading gives entries or an error;
// entries written back out must read again.
#include "fuzz/FuzzSupport.h"
#include "network/HashCachePlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const Result<HashCachePlist::Entries> parsed = HashCachePlist::parse(fuzz::bytes(data, size));
    if (parsed) {
        const Result<HashCachePlist::Entries> again =
            HashCachePlist::parse(HashCachePlist::serialize(parsed.value()));
        if (!again || again.value().size() > parsed.value().size()) {
            fuzz::fail("written entries do not read back");
        }
    }
    return 0;
}
