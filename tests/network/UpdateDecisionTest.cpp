/*
 * Checks how two version strings are ordered and when an update is announced. Both rules run
 * through tables of cases, and a last test covers responses that carry an error. Announcing takes
 * the service's response, the running version and the version last shown, all passed in, so the
 * tests need neither network nor stored settings.
 */
#include <gtest/gtest.h>

#include "network/UpdateDecision.h"

namespace {

Response<UpdateInfo> answer(const QString& version) {
    UpdateInfo info;
    info.version = version;
    return Response<UpdateInfo>{info, std::nullopt};
}

// Reduces a comparison to -1, 0 or 1, so the tables fix only its direction: 5 gives 1 - 0 = 1, and
// -5 gives 0 - 1 = -1.
int sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

// Runs of digits compare by value, so "1.9" comes before "1.10" and "007" equals "7". The long
// runs of nines don't fit a 64-bit integer, yet their last digit must still decide. A string that
// ends first is the smaller, as "1.2" is against "1.2.0".
TEST(VersionComparison, NumericRunsThenCharacters) {
    const struct {
        const char* lhs;
        const char* rhs;
        int order;
    } cases[] = {
        {"120", "121", -1},
        {"121", "120", 1},
        {"9", "10", -1},
        {"1.9", "1.10", -1},
        {"1.10", "1.9", 1},
        {"120", "120", 0},
        {"007", "7", 0},
        {"", "", 0},
        {"", "1", -1},
        {"1", "", 1},
        {"1.2", "1.2.0", -1},
        {"1.2a", "1.2b", -1},
        {"99999999999999999999999", "99999999999999999999998", 1},
        {"2", "10a", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(UpdateDecision::compareVersions(c.lhs, c.rhs)), c.order) << c.lhs << " vs " << c.rhs;
    }
}

// The answer must be newer than both the running and the last shown version: 122 passes against
// 120 and 121, while 121 fails against itself. An empty answer or running version announces
// nothing.
TEST(UpdateDecisionRule, NewerAndNotYetShown) {
    const struct {
        const char* answer;
        const char* running;
        const char* last;
        bool announce;
    } cases[] = {
        {"121", "120", "0", true},    {"120", "120", "0", false},
        {"119", "120", "0", false},   {"10", "9", "0", true},
        {"1.10", "1.9", "0", true},   {"121", "120", "121", false},  // already shown
        {"122", "120", "121", true},                                 // a newer one than the one shown
        {"120", "120", "120", false},  // equal to the running build, whatever was shown
        {"120", "120", "119", false}, {"", "120", "0", false},
        {"121", "", "0", false},  // running build unknown
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateDecision::shouldAnnounce(answer(c.answer), c.running, c.last), c.announce)
            << c.answer << " running " << c.running << " last " << c.last;
    }
}

TEST(UpdateDecisionRule, NoResultNeverAnnounces) {
    const Response<UpdateInfo> failed{std::nullopt, NetworkError::make(NetworkError::dataFormat)};
    EXPECT_FALSE(UpdateDecision::shouldAnnounce(failed, "1", "0"));
    // A refused answer still carries its object, and is judged by it.
    Response<UpdateInfo> refused = answer("5");
    // Sets the error while leaving the result in place, which shows that the decision depends on
    // the result being there and not on the error being absent.
    refused.error = ResponseError{7, QStringLiteral("no")}.toError();
    EXPECT_TRUE(UpdateDecision::shouldAnnounce(refused, "1", "0"));
}
