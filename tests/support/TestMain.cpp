#include "support/TestProfile.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef TOVALU_HAVE_SUPPORT
#include "support/AppIdentity.h"
#endif

int main(int argc, char** argv) {
    tovalu::test::TestProfile::setUp();
    QApplication app(argc, argv);
#ifdef TOVALU_HAVE_SUPPORT
    AppIdentity::apply();
#endif
    testing::InitGoogleMock(&argc, argv);
    int rc = RUN_ALL_TESTS();
    tovalu::test::TestProfile::tearDown();
    return rc;
}
