// TvlCategory::dictionaryWithXML on any bytes: a dictionary or nothing, never a crash or a
// stack overflow however deep the nesting.
#include "fuzz/FuzzSupport.h"
#include "support/TvlCategory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    (void)TvlCategory::dictionaryWithXML(fuzz::bytes(data, size));
    return 0;
}
