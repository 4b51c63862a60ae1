// A search answer.
#include "fuzz/FuzzSupport.h"
#include "network/JsonReader.h"
#include "network/Response.h"
#include "network/Search.h"

// Parses the input as JSON and, if that succeeds, decodes a search response and builds its
// description; unparsable input is simply dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const Result<QJsonValue> parsed = JsonReader::parse(fuzz::bytes(data, size));
    if (parsed) {
        (void)Response<SearchResult>::decode(parsed.value()).description();
    }
    return 0;
}
