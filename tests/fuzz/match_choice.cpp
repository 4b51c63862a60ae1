// A stored match choice: a choice or a reason, and a choice read back unchanged once stored.
#include "fuzz/FuzzSupport.h"
#include "storage/MatchChoice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    QString error;
    const std::optional<MatchChoice> choice = MatchChoice::fromJson(fuzz::bytes(data, size), &error);
    if (!choice) {
        if (error.isEmpty()) {
            fuzz::fail("a refused choice without a reason");
        }
        return 0;
    }
    if (choice->isEpisode() && choice->episodeId <= 0) {
        fuzz::fail("an episode choice without an episode id");
    }
    QString againError;
    if (MatchChoice::fromJson(choice->toJson(), &againError) != choice) {
        fuzz::fail("a stored choice does not read back");
    }
    return 0;
}
