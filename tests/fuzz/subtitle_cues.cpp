// A text subtitle file's cue times: any bytes give sorted, disjoint spans, each starting
// before it ends, or none at all.
#include <cmath>

#include "fuzz/FuzzSupport.h"
#include "media/SubtitleCues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<SubtitleCues> cues = SubtitleCues::parse(fuzz::bytes(data, size));
    if (!cues) {
        return 0;
    }
    double last = -1;
    for (const auto& [start, end] : cues->spans()) {
        if (!(start >= 0) || !(start < end) || !std::isfinite(end) || !(start > last)) {
            fuzz::fail("spans out of order, overlapping or empty");
        }
        last = end;
    }
    return 0;
}
