#pragma once

#include <QString>

namespace tovalu::test {

// The temporary profile the shared test main made for this process: HOME and the
// XDG data, config and cache folders all live below root().
class TestProfile {
public:
    static QString root();
    static QString home();
    static QString dataHome();
    static QString configHome();
    static QString cacheHome();
    // A new empty folder below the profile, for a test's own files.
    static QString makeDir(const QString& name);

    static void setUp();     // called once by the test main, before QApplication
    // Empties the profile and sets its environment again, so that the next test case starts
    // as the first one did (the test main calls it between cases run in one process).
    static void renew();
    static void tearDown();  // removes the profile unless TOVALU_KEEP_TEST_PROFILE is set
};

}  // namespace tovalu::test
