#pragma once

// Qt's QVERIFY/QCOMPARE/QTRY_* report to QTest's own log, which GoogleTest never reads: a
// failed check would just return and the test would pass. This header is included before
// everything else in every test program and makes those macros GoogleTest assertions.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QtTest/qtestcase.h>

#include <gtest/gtest.h>

namespace tovalu::test {

// Runs the event loop until the condition holds or the bound (milliseconds) passes.
template <class Condition>
bool waitFor(Condition condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

}  // namespace tovalu::test

#undef QVERIFY
#undef QVERIFY2
#undef QCOMPARE
#undef QTRY_VERIFY
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY2
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QTRY_COMPARE_WITH_TIMEOUT

#define QVERIFY(expr) ASSERT_TRUE(expr)
#define QVERIFY2(expr, message) ASSERT_TRUE(expr) << (message)
#define QCOMPARE(actual, expected) ASSERT_EQ(actual, expected)
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout) \
    ASSERT_TRUE(::tovalu::test::waitFor([&] { return bool(expr); }, timeout)) << "timed out waiting for " #expr
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define QTRY_VERIFY2_WITH_TIMEOUT(expr, message, timeout) \
    ASSERT_TRUE(::tovalu::test::waitFor([&] { return bool(expr); }, timeout)) << (message)
#define QTRY_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, 5000)
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                              \
    do {                                                                                  \
        ::tovalu::test::waitFor([&] { return bool((actual) == (expected)); }, timeout); \
        ASSERT_EQ(actual, expected);                                                      \
    } while (0)
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
