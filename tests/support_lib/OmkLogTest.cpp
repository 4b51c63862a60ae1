/*
 * Checks that a log call reaches both the observer and the log file, and that logging and flushing
 * after close() do no harm.
 */
#include "support/OmkLog.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(OmkLog, WritesOneLineWithEveryPartAndReportsToTheObserver) {
    std::vector<OmkLogLine> seen;
    OmkLogHelper::setObserver([&](const OmkLogLine& line) { seen.push_back(line); });
    Omk::logInfo("HTTP", "搜索 请求成功", "Share/RarivOdaru/Networking/NetworkManager", 42,
                 "searchWithKeyword(_:completion:)");
    OmkLogHelper::flush();
    // The observer holds a reference to the local list, so it is removed before any assertion can
    // leave the test.
    OmkLogHelper::setObserver({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].line, 42);

    QFile file(OmkLogHelper::logFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("[HTTP] 搜索 请求成功 (Share/RarivOdaru/Networking/NetworkManager:42 "
                              "searchWithKeyword(_:completion:))"))
        << text.toStdString();
    // A single newline proves that the file holds this entry alone.
    EXPECT_EQ(text.count('\n'), 1);
}

TEST(OmkLog, AfterCloseCallsAreHarmless) {
    OmkLogHelper::close();
    Omk::logInfo("Subtitle", "x", "f", 1, "g");
    OmkLogHelper::flush();
    SUCCEED();
}
