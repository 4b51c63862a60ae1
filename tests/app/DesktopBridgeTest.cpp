/*
 * Plays real clips in a PlayerViewController and checks, over a private D-Bus, what DesktopBridge
 * publishes about them and which calls it passes on. SetUp opens three connections to that bus: a
 * client that sends the calls, a desktop that owns the ScreenSaver name, and one for the bridge
 * itself. Commands travel from the client through the bridge to the session and its player, and
 * state comes back as properties. Most of it arrives through the event loop, so the tests poll
 * with waitFor. Service, bus and screensaver have to be up before the controller and the bridge.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <cmath>
#include <memory>

#include "app/DesktopBridge.h"
#include "desktop/MprisModel.h"
#include "desktop/ScreenSaverInhibitor.h"
#include "media/MediaPlayer.h"
#include "network/NetworkManager.h"
#include "player/PlayerViewController.h"
#include "session/ActionTable.h"
#include "storage/Preferences.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/PrivateBus.h"
#include "support/TestProfile.h"

using namespace tovalu::test;
using namespace tovalu::test::mpris;

namespace {

// The desktop's screensaver, counting what it holds.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    // Cookies count up from 1 and each call adds its own, so two requests without a release show
    // as two entries and fail the checks for exactly one.
    uint Inhibit(const QString&, const QString&) {
        held.insert(++lastCookie);
        return lastCookie;
    }
    // Removing an unknown cookie changes nothing, so held empties only when the cookie that was
    // handed out comes back.
    void UnInhibit(uint cookie) { held.remove(cookie); }

public:
    QSet<uint> held;
    uint lastCookie = 0;
};

class DesktopBridgeTest : public testing::Test {
protected:
    void SetUp() override {
        // The dummy output lets clips play on a machine without a sound device. It is set before
        // the controller exists, ahead of any playback.
        MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
        ASSERT_TRUE(service.start());
        Preferences::shared().host.set(service.hostUrl());
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        // Held by pointer because a QDBusConnection cannot be default-constructed and the bus is
        // not running until this point.
        client = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("client")));
        desktop = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("desktop")));
        // The object is exported before the name is claimed, so whoever finds the name can call it
        // at once.
        ASSERT_TRUE(desktop->registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        controller = std::make_unique<PlayerViewController>(PlayerServices::shared());
        controller->view();
        controller->show();
        bridge =
            std::make_unique<DesktopBridge>(controller->session(), bus.connect(QStringLiteral("player")));
        ASSERT_TRUE(bridge->start());
    }

    // The bridge works on the controller's session, so it goes first. Both are gone while the bus,
    // the screensaver and the service are still there.
    void TearDown() override {
        bridge.reset();
        controller.reset();
    }

    // A clip the fake service knows by its hash, as episode 1001.
    FileRef servedClip() {
        const FileRef file = copyMedia(QStringLiteral("ten-seconds.mp4"), TestProfile::makeDir("videos"),
                                       QStringLiteral("第1话.mp4"));
        // Hashed from the copy itself, so the catalogue entry fits whatever bytes the clip holds.
        const Result<QString> hash = FileHasher::hash(*file);
        EXPECT_TRUE(hash.ok());
        // ok() is asked again inside, because the EXPECT above does not stop the function and a
        // failed result has no value to read.
        const QJsonObject episode{{"episodeId", 1001},
                                  {"animeId", 1},
                                  {"animeTitle", QStringLiteral("测试动画")},
                                  {"episodeTitle", QStringLiteral("第1话")},
                                  {"type", "tvseries"},
                                  {"typeDescription", QStringLiteral("TV动画")},
                                  {"fileHashes", QJsonArray{hash.ok() ? hash.value() : QString()}},
                                  {"fileNames", QJsonArray{file->url().fileName()}},
                                  {"comments", QJsonArray()}};
        // Callers use this function as the argument of openFiles, so the catalogue is in place
        // before the session sees the file.
        service.setCatalogue(QJsonObject{{"episodes", QJsonArray{episode}}});
        return file;
    }

    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        return mpris::call(*client, interface, method, arguments);
    }

    // Get wraps the value in a D-Bus variant, which is unpacked here. A reply without one gives an
    // invalid QVariant that reads as an empty string, false or 0, so a polling test simply tries
    // again.
    QVariant property(const QString& name) {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {kPlayer, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    QString status() { return property(QStringLiteral("PlaybackStatus")).toString(); }

    FakeService service;
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<QDBusConnection> desktop;
    FakeScreenSaver screenSaver;
    std::unique_ptr<PlayerViewController> controller;
    std::unique_ptr<DesktopBridge> bridge;
};

}  // namespace

TEST_F(DesktopBridgeTest, ThePlayingVideoIsOnTheBusAndTheBusControlsIt) {
    // Created before the files are opened, so that it records every title and its last entry can
    // be compared with the one on the bus.
    QSignalSpy titles(controller->session(), &PlaybackSession::titleChanged);
    controller->session()->openFiles({servedClip()});
    MediaPlayer* player = controller->player();
    // Allows 15 seconds, since the clip has to be opened and started before the status changes.
    ASSERT_TRUE(waitFor([&] { return status() == "Playing"; }, 15000));
    // Playing keeps the screensaver away.
    ASSERT_TRUE(waitFor([&] { return screenSaver.held.size() == 1; }));

    ASSERT_TRUE(waitFor([&] { return bridge->model()->lengthUs() > 0; }));
    const MprisModel* model = bridge->model();
    // The picture comes first: the title is the file's until the match names the episode.
    ASSERT_TRUE(waitFor([&] {
        return model->metadata().value("xesam:title").toString().contains(QStringLiteral("测试动画"));
    }));
    EXPECT_EQ(model->metadata().value("xesam:title").toString(), titles.last().value(0).toString());
    // The player counts in seconds and the bus in microseconds: ten seconds become 10000000. The
    // tolerance is one millisecond.
    EXPECT_NEAR(static_cast<double>(model->lengthUs()), player->length() * 1e6, 1e3);
    EXPECT_TRUE(property("CanSeek").toBool());

    call(kPlayer, QStringLiteral("PlayPause"));
    // Waits for both ends: the status the client reads and the state of the player itself.
    ASSERT_TRUE(waitFor([&] { return status() == "Paused" && !player->isPlaying(); }));
    ASSERT_TRUE(waitFor([&] { return screenSaver.held.isEmpty(); }));

    call(kPlayer, QStringLiteral("Play"));
    ASSERT_TRUE(waitFor([&] { return status() == "Playing" && player->isPlaying(); }));
    ASSERT_TRUE(waitFor([&] { return screenSaver.held.size() == 1; }));

    // SetPosition with the current track: the player jumps there and Seeked tells so.
    QSignalSpy seeked(model, &MprisModel::seeked);
    // The position has to be a 64-bit integer, because a plain int would go out with a different
    // D-Bus type. 6000000 is six seconds, inside the ten-second clip.
    call(kPlayer, QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(model->trackId())), qint64(6000000)});
    ASSERT_EQ(seeked.count(), 1);
    EXPECT_NEAR(seeked.first().value(0).toLongLong(), 6000000, 200000);
    // Only a lower bound, because the clip plays on between the jump and this read.
    EXPECT_GE(property(QStringLiteral("Position")).toLongLong(), 5900000);

    // The bus's volume is the player's kept volume, both ways.
    QDBusMessage set = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
    set.setArguments({kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.4))});
    // Sent asynchronously because the bridge answers from this same thread: a blocking call would
    // keep it from ever replying.
    QDBusPendingCall pending = client->asyncCall(set);
    ASSERT_TRUE(waitFor([&] { return pending.isFinished(); }));
    EXPECT_EQ(controller->session()->volume(), 40);
    EXPECT_EQ(Preferences::shared().playerVolume.get(), 40);
    // A relative step: 40 + 20 = 60, which the bus shows as 0.6.
    controller->session()->changeVolume(20);
    EXPECT_DOUBLE_EQ(property(QStringLiteral("Volume")).toDouble(), 0.6);

    // A speed chosen in the media panel shows as the rate; one written over the bus is kept.
    Preferences::shared().playerSpeed.set(1.5);
    EXPECT_TRUE(waitFor([&] { return property(QStringLiteral("Rate")).toDouble() == 1.5; }));
    QDBusMessage setRate =
        QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
    setRate.setArguments({kPlayer, QStringLiteral("Rate"), QVariant::fromValue(QDBusVariant(2.0))});
    QDBusPendingCall rateSet = client->asyncCall(setRate);
    ASSERT_TRUE(waitFor([&] { return rateSet.isFinished(); }));
    EXPECT_DOUBLE_EQ(Preferences::shared().playerSpeed.get(), 2.0);
    // The preference is already written when the reply arrives, but the player may follow later,
    // so its rate is polled, with a tolerance for the float.
    EXPECT_TRUE(waitFor([&] { return std::abs(player->rate() - 2.0f) < 0.01f; }));

    call(kPlayer, QStringLiteral("Stop"));
    ASSERT_TRUE(waitFor([&] { return status() == "Stopped"; }));
    EXPECT_TRUE(waitFor([&] { return screenSaver.held.isEmpty(); }));
}

TEST_F(DesktopBridgeTest, TheBusCommandsRunThroughTheTableOfActions) {
    const FileRef second = copyMedia(QStringLiteral("ten-seconds.mp4"), TestProfile::makeDir("more"),
                                     QStringLiteral("第2话.mp4"));
    controller->session()->openFiles({servedClip(), second});
    // Waits for CanGoNext as well, because the playing state and the second file decide whether
    // Next is passed on at all.
    ASSERT_TRUE(waitFor([&] { return status() == "Playing" && property("CanGoNext").toBool(); }, 15000));

    // Whatever carries out a row carries out the bus's call too: here a stand-in for each, so
    // the playing state (which decides what the bus passes on) stays as it is.
    ActionTable* actions = controller->session()->actions();
    QStringList ran;
    for (const char* id : {"playPause", "stop", "next"}) {
        // The id is captured by value, since the loop variable changes before the handler runs; it
        // points to a string literal, which lives as long as the program.
        actions->setHandler(QString::fromLatin1(id), [&ran, id] { ran.append(QString::fromLatin1(id)); });
    }
    QSignalSpy triggered(actions, &ActionTable::triggered);
    for (const char* method : {"PlayPause", "Stop", "Next"}) {
        call(kPlayer, QString::fromLatin1(method));
    }
    ASSERT_TRUE(waitFor([&] { return ran.size() == 3; })) << ran.join(' ').toStdString();
    EXPECT_EQ(ran, (QStringList{"playPause", "stop", "next"}));
    // Three triggers for three calls: each one went through the table once, and none reached a
    // handler by another way.
    EXPECT_EQ(triggered.size(), 3);
}

TEST_F(DesktopBridgeTest, QuittingWhilePlayingGivesTheScreenSaverBack) {
    controller->session()->openFiles({servedClip()});
    ASSERT_TRUE(waitFor([&] { return screenSaver.held.size() == 1; }, 15000));
    // Checked without waitFor: the cookie must be back when release() returns, as a quitting
    // program may have no event loop left to finish the job.
    bridge->release();
    EXPECT_TRUE(screenSaver.held.isEmpty());
}

#include "DesktopBridgeTest.moc"
