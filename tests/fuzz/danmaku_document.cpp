// A danmaku file from anywhere (a drop, an address), in either form the player reads.
#include "fuzz/FuzzSupport.h"
#include "network/DanmakuDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const Result<std::vector<Comment>> comments = DanmakuDocument::read(fuzz::bytes(data, size));
    if (comments && comments.value().empty()) {
        fuzz::fail("a document holding no comment was taken");
    }
    return 0;
}
