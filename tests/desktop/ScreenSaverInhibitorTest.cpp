#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSet>
#include <memory>

#include "desktop/ScreenSaverInhibitor.h"
#include "support/PrivateBus.h"

using namespace tovalu::test;

namespace {

// The desktop's screensaver service as far as the player uses it: it hands out cookies and
// takes them back, and remembers what it holds.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        applications.append(application);
        reasons.append(reason);
        held.insert(++lastCookie);
        return lastCookie;
    }
    void UnInhibit(uint cookie) {
        released.append(cookie);
        held.remove(cookie);
    }

public:
    QStringList applications;
    QStringList reasons;
    QSet<uint> held;
    QList<uint> released;
    uint lastCookie = 40;
};

class ScreenSaverInhibitorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        player = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("player")));
        desktop = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("desktop")));
    }

    void offerScreenSaver() {
        ASSERT_TRUE(desktop->registerObject(QString::fromLatin1(ScreenSaverInhibitor::kPath), &screenSaver,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop->registerService(QString::fromLatin1(ScreenSaverInhibitor::kService)));
    }

    PrivateBus bus;
    std::unique_ptr<QDBusConnection> player;
    std::unique_ptr<QDBusConnection> desktop;
    FakeScreenSaver screenSaver;
};

}  // namespace

TEST_F(ScreenSaverInhibitorTest, HeldWhilePlayingAndGivenBackOnPause) {
    offerScreenSaver();
    ScreenSaverInhibitor inhibitor(*player);
    inhibitor.setActive(true);
    ASSERT_TRUE(waitFor([&] { return inhibitor.cookie().has_value(); }));
    EXPECT_EQ(screenSaver.held, QSet<uint>{*inhibitor.cookie()});
    EXPECT_EQ(screenSaver.applications, QStringList{"Tovalu"});
    EXPECT_FALSE(screenSaver.reasons.value(0).isEmpty());

    // Playing again while held asks for nothing more.
    inhibitor.setActive(true);
    const uint cookie = *inhibitor.cookie();
    inhibitor.setActive(false);
    ASSERT_TRUE(waitFor([&] { return screenSaver.held.isEmpty(); }));
    EXPECT_EQ(screenSaver.released, QList<uint>{cookie});
    EXPECT_EQ(screenSaver.applications.size(), 1);
}

TEST_F(ScreenSaverInhibitorTest, QuickTogglingEndsWithWhatWasLastAsked) {
    offerScreenSaver();
    ScreenSaverInhibitor inhibitor(*player);
    // Play, pause, play before the first answer is in: one inhibit held at the end.
    inhibitor.setActive(true);
    inhibitor.setActive(false);
    inhibitor.setActive(true);
    ASSERT_TRUE(waitFor([&] { return !inhibitor.isWaiting() && inhibitor.cookie(); }));
    EXPECT_EQ(screenSaver.held.size(), 1);

    // Play then pause before the answer: nothing stays held.
    inhibitor.setActive(false);
    ASSERT_TRUE(waitFor([&] { return screenSaver.held.isEmpty(); }));
    inhibitor.setActive(true);
    inhibitor.setActive(false);
    ASSERT_TRUE(waitFor([&] { return !inhibitor.isWaiting() && screenSaver.held.isEmpty(); }));
    EXPECT_FALSE(inhibitor.cookie());
}

TEST_F(ScreenSaverInhibitorTest, QuittingGivesTheScreenSaverBack) {
    offerScreenSaver();
    {
        ScreenSaverInhibitor inhibitor(*player);
        inhibitor.setActive(true);
        ASSERT_TRUE(waitFor([&] { return inhibitor.cookie().has_value(); }));
        // The end of the run waits until the service has it back.
        inhibitor.releaseNow();
        EXPECT_TRUE(screenSaver.held.isEmpty());
        EXPECT_FALSE(inhibitor.cookie());
    }
    {
        // Quitting before the service has answered: the answer is awaited, then given back.
        ScreenSaverInhibitor inhibitor(*player);
        inhibitor.setActive(true);
        ASSERT_TRUE(inhibitor.isWaiting());
        inhibitor.releaseNow();
        EXPECT_FALSE(inhibitor.isWaiting());
        EXPECT_TRUE(screenSaver.held.isEmpty());
        EXPECT_EQ(screenSaver.applications.size(), 2);
    }
    {
        // Torn down while holding: given back all the same.
        ScreenSaverInhibitor inhibitor(*player);
        inhibitor.setActive(true);
        ASSERT_TRUE(waitFor([&] { return inhibitor.cookie().has_value(); }));
    }
    EXPECT_TRUE(waitFor([&] { return screenSaver.held.isEmpty(); }));
    EXPECT_EQ(screenSaver.released.size(), 3);
}

TEST_F(ScreenSaverInhibitorTest, WithoutAScreenSaverNothingHappens) {
    ScreenSaverInhibitor inhibitor(*player);
    inhibitor.setActive(true);
    ASSERT_TRUE(waitFor([&] { return !inhibitor.isWaiting(); }));
    EXPECT_FALSE(inhibitor.cookie());
    inhibitor.setActive(false);
    inhibitor.releaseNow();
    EXPECT_FALSE(inhibitor.isWaiting());

    // No bus at all: not even a call goes out.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/tovalu-bus"), QStringLiteral("none"));
    ScreenSaverInhibitor offline(none);
    offline.setActive(true);
    EXPECT_FALSE(offline.isWaiting());
    EXPECT_FALSE(offline.cookie());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

#include "ScreenSaverInhibitorTest.moc"
