#pragma once

#include <QString>

#include "network/Response.h"
#include "network/UpdateInfo.h"

// Whether an update answer announces a build the user has not been shown yet.
class UpdateDecision {
public:
    // Compares two version texts as runs of decimal digits and single other characters:
    // digit runs by numeric value, other characters by character code; the first difference
    // decides, and a text that ends first is the smaller. Negative, 0 or positive.
    static int compareVersions(const QString& lhs, const QString& rhs);

    // True when the answer has a result whose version is newer than the running build
    // (which must be known) and differs from the last version already announced.
    static bool shouldAnnounce(const Response<UpdateInfo>& response, const QString& runningBuildVersion,
                               const QString& lastUpdateVersion);
};
