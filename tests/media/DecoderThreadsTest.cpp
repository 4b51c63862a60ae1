#include <gtest/gtest.h>

#include "media/vlc/DecoderThreads.h"

namespace {

struct Case {
    const char* why;
    int wanted;
    bool h264;
    unsigned width, height, rateNum, rateDen, cores;
    int threads;  // 0: libVLC's own choice
};

TEST(DecoderThreadsTest, FewThreadsForTheCommonReleaseLibVlcsOwnForTheRest) {
    const Case cases[] = {
        // The common release: one thread for H.264, two for the rest, whatever the machine.
        {"H.264 1080p at 24000/1001", 0, true, 1920, 1080, 24000, 1001, 16, 1},
        {"HEVC 1080p at 24000/1001", 0, false, 1920, 1080, 24000, 1001, 16, 2},
        {"1080p as the decoder pads it", 0, false, 1920, 1088, 24, 1, 4, 2},
        {"29.97 is still up to 30", 0, false, 1920, 1080, 30000, 1001, 8, 2},
        {"a portrait 1080p phone clip", 0, true, 1080, 1920, 30, 1, 8, 1},
        {"720p", 0, false, 1280, 720, 25, 1, 2, 2},
        {"H.264 on one core: one, as libVLC would", 0, true, 1920, 1080, 24, 1, 1, 1},
        {"HEVC on one core: libVLC gives it one", 0, false, 1920, 1080, 24, 1, 1, 0},
        // Heavier or unknown streams keep what libVLC would give them.
        {"1080p at 60 frames a second", 0, true, 1920, 1080, 60, 1, 16, 0},
        {"2160p", 0, true, 3840, 2160, 24, 1, 16, 0},
        {"1440p", 0, false, 2560, 1440, 24, 1, 16, 0},
        {"no rate named (a transport stream)", 0, true, 1920, 1080, 0, 0, 16, 0},
        {"no size named", 0, false, 0, 0, 24, 1, 16, 0},
        // What the user set wins, up to libVLC's own limit.
        {"asked for one", 1, false, 3840, 2160, 60, 1, 16, 1},
        {"asked for eight at 1080p", 8, true, 1920, 1080, 24, 1, 2, 8},
        {"asked for more than libVLC takes", 64, true, 1920, 1080, 24, 1, 16, TOVALU_MAX_DECODER_THREADS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tovalu_decoder_threads(c.wanted, c.h264, c.width, c.height, c.rateNum, c.rateDen, c.cores),
                  c.threads)
            << c.why;
    }
}

}  // namespace
