/*
 * Drives the player's MPRIS service as a desktop client would, over a private D-Bus with one
 * connection for the player and another for the client. Method calls and property writes travel
 * from the client through the service to the model, which turns them into request signals that
 * spies count. In the other direction, the tests change the model and look for the result in
 * property reads and in recorded PropertiesChanged and Seeked signals. Those signals arrive later,
 * through the event loop, so the tests wait for them before they look.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSignalSpy>
#include <functional>
#include <limits>
#include <memory>

#include "desktop/MprisModel.h"
#include "desktop/MprisService.h"
#include "support/PrivateBus.h"

using namespace tovalu::test;
using namespace tovalu::test::mpris;

namespace {

// Positions and lengths on the bus are in microseconds, so ten seconds is 10 * kSecond = 10000000.
constexpr qint64 kSecond = 1000000;
constexpr qlonglong kMaxOffset = std::numeric_limits<qlonglong>::max();
constexpr qlonglong kMinOffset = std::numeric_limits<qlonglong>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every signal of one kind that reaches a connection.
class SignalRecorder : public QObject {
    Q_OBJECT
public slots:
    // The D-Bus subscriptions name this slot as text through SLOT(), so it has to be a real slot
    // of a Q_OBJECT class; taking the QDBusMessage gives the tests the raw arguments.
    void record(const QDBusMessage& message) { messages.append(message); }

public:
    // In order of arrival and not cleared during a test, so an index taken from the size marks the
    // next message to come.
    QList<QDBusMessage> messages;
};

// A D-Bus value as plain Qt values: maps demarshalled, variants unwrapped, paths as text.
QVariant plain(const QVariant& value) {
    // A property read comes back wrapped in a variant, and that may hold another wrapped value,
    // hence the recursion.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        return plain(value.value<QDBusVariant>().variant());
    }
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    // Qt leaves containers it has not been told the type of as a QDBusArgument, which has to be
    // cast before its contents can be compared.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::MapType) {
            QVariantMap map = qdbus_cast<QVariantMap>(argument);
            // The cast opens just the outer map; a value such as Metadata inside a
            // PropertiesChanged map is still marshalled and needs the same treatment.
            for (auto it = map.begin(); it != map.end(); ++it) {
                it.value() = plain(it.value());
            }
            return map;
        }
        // Arrays are read as lists of strings, which suits the URI schemes and MIME types; an
        // array of another element type would need a branch of its own.
        if (argument.currentType() == QDBusArgument::ArrayType) {
            return qdbus_cast<QStringList>(argument);
        }
    }
    return value;
}

// Gives each test a fresh bus, a model with nothing loaded and a started service, so track numbers
// begin at 1 and the well-known name is free.
class MprisTest : public testing::Test {
protected:
    void SetUp() override {
        // Fatal assertions, because the later steps need the bus, the connections and the service
        // of the earlier ones.
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        server = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("player")));
        client = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("client")));
        ASSERT_TRUE(server->isConnected());
        ASSERT_TRUE(client->isConnected());
        service = std::make_unique<MprisService>(&model, *server);
        ASSERT_TRUE(service->start()) << service->errorText().toStdString();
        // Subscribed before a test touches the model, so that no later change is missed. The match
        // is on the well-known name, path and interface, which leaves out signals from elsewhere.
        ASSERT_TRUE(client->connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"),
                                    &changes, SLOT(record(QDBusMessage))));
        ASSERT_TRUE(client->connect(kService, kPath, kPlayer, QStringLiteral("Seeked"), &seeks,
                                    SLOT(record(QDBusMessage))));
    }

    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        return mpris::call(*client, interface, method, arguments);
    }

    QVariant property(const QString& interface, const QString& name) {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // An error reply fails the expectation above and yields an invalid value, so the test goes
        // on to its own comparison instead of reading a missing argument.
        return reply.arguments().isEmpty() ? QVariant() : plain(reply.arguments().first());
    }

    bool setProperty(const QString& name, const QVariant& value) {
        // Set takes its value as a D-Bus variant, so the plain value is wrapped first. The
        // interface is fixed to the player's, the one whose properties the tests write.
        const QDBusMessage reply = call(kProperties, QStringLiteral("Set"),
                                        {kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    // The changed properties of every PropertiesChanged received so far, merged.
    QVariantMap changedProperties() {
        QVariantMap merged;
        // Later messages overwrite earlier ones, so the result holds the newest announced value of
        // each property. A property that was never announced is absent, which a test can tell from
        // one announced as false.
        for (const QDBusMessage& message : std::as_const(changes.messages)) {
            EXPECT_EQ(message.arguments().value(0).toString(), kPlayer);
            const QVariantMap changed = plain(message.arguments().value(1)).toMap();
            for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
                merged.insert(it.key(), plain(it.value()));
            }
        }
        return merged;
    }

    // A ten-second track three seconds in, as the player would have it.
    void loadTrack() {
        model.beginTrack(QUrl::fromLocalFile(QStringLiteral("/videos/第1话 [1080p].mkv")));
        model.setLengthUs(10 * kSecond);
        // The model asks this callback for the position when it needs it. A constant three seconds
        // makes the seek results predictable: two seconds forward gives 5.
        model.setPositionSource([] { return 3 * kSecond; });
        model.setStatus(MprisModel::Status::playing);
    }

    // Members are destroyed in reverse order: the recorders go first, then the service before the
    // model it points to, and the bus last, after the connections that use it.
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> server;
    std::unique_ptr<QDBusConnection> client;
    MprisModel model;
    std::unique_ptr<MprisService> service;
    SignalRecorder changes;
    SignalRecorder seeks;
};

}  // namespace

TEST_F(MprisTest, TheRootInterfaceNamesThePlayerAndItsTypes) {
    // Asked through the client's connection, so it shows that the name is visible on the bus and
    // not just claimed by the service.
    EXPECT_TRUE(client->interface()->isServiceRegistered(kService).value());
    EXPECT_EQ(property(kRoot, "Identity").toString(), "Tovalu");
    EXPECT_EQ(property(kRoot, "DesktopEntry").toString(), "tovalu");
    EXPECT_EQ(property(kRoot, "HasTrackList").toBool(), false);
    EXPECT_EQ(property(kRoot, "CanQuit").toBool(), true);
    EXPECT_EQ(property(kRoot, "CanRaise").toBool(), true);
    EXPECT_EQ(property(kRoot, "SupportedUriSchemes").toStringList(), QStringList{"file"});
    // The desktop entry's list, whole: real types, never a wildcard.
    const QStringList types = property(kRoot, "SupportedMimeTypes").toStringList();
    for (const char* type :
         {"video/x-matroska", "video/mp4", "video/mp2t", "video/webm", "video/x-msvideo"}) {
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;
    }
    EXPECT_FALSE(types.contains("video/*"));
    EXPECT_EQ(types, MprisModel::supportedMimeTypes());

    // Raise and Quit merely emit requests from the model. With the spies as listeners nothing
    // really closes, and the test can count both.
    QSignalSpy raised(&model, &MprisModel::raiseRequested);
    QSignalSpy quit(&model, &MprisModel::quitRequested);
    call(kRoot, "Raise");
    call(kRoot, "Quit");
    EXPECT_EQ(raised.count(), 1);
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(MprisTest, PlayerPropertiesFollowThePlayerAndAnnounceEachChange) {
    // Nothing loaded: stopped, no track, nothing to play.
    EXPECT_EQ(property(kPlayer, "PlaybackStatus").toString(), "Stopped");
    // MPRIS reserves this path for "no track"; clients expect a valid object path here even when
    // nothing is loaded.
    EXPECT_EQ(property(kPlayer, "Metadata").toMap().value("mpris:trackid").toString(),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");
    EXPECT_FALSE(property(kPlayer, "CanPlay").toBool());
    EXPECT_TRUE(property(kPlayer, "CanControl").toBool());
    EXPECT_EQ(property(kPlayer, "Position").toLongLong(), 0);

    // Set before the track begins and still shown for track 1 below: beginTrack keeps the title,
    // so the caller has to replace or clear it for the next item.
    model.setTitle("测试动画 第1话");
    loadTrack();
    // The status is the last thing loadTrack sets, so it is the change to wait for before the
    // others are looked at.
    ASSERT_TRUE(waitFor([&] { return changedProperties().value("PlaybackStatus") == "Playing"; }));
    const QVariantMap changed = changedProperties();
    EXPECT_TRUE(changed.value("CanPlay").toBool());
    EXPECT_TRUE(changed.value("CanSeek").toBool());

    const QVariantMap metadata = property(kPlayer, "Metadata").toMap();
    EXPECT_EQ(metadata.value("mpris:trackid").toString(), "/org/tovalu/track/1");
    EXPECT_EQ(metadata.value("xesam:title").toString(), "测试动画 第1话");
    // The address goes out percent-encoded: the space becomes %20 and 第 becomes %E7%AC%AC.
    EXPECT_EQ(metadata.value("xesam:url").toString(),
              QUrl::fromLocalFile("/videos/第1话 [1080p].mkv").toString(QUrl::FullyEncoded));
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 10 * kSecond);
    // A client that follows the signals and one that reads the property must see the same
    // metadata.
    EXPECT_EQ(changed.value("Metadata").toMap(), metadata);
    EXPECT_EQ(property(kPlayer, "PlaybackStatus").toString(), "Playing");
    EXPECT_EQ(property(kPlayer, "Position").toLongLong(), 3 * kSecond);

    // Without a title of its own the file name stands in; the next item is a new track.
    model.setTitle(QString());
    model.beginTrack(QUrl::fromLocalFile("/videos/b.mkv"));
    // Waiting for the track id, not for just any Metadata, passes over an announcement that still
    // describes track 1 with its title cleared.
    ASSERT_TRUE(waitFor([&] {
        return changedProperties().value("Metadata").toMap().value("mpris:trackid") == "/org/tovalu/track/2";
    }));
    EXPECT_EQ(changedProperties().value("Metadata").toMap().value("xesam:title").toString(), "b.mkv");

    // A change to what is already shown announces nothing: a Pause afterwards is the next message.
    const qsizetype before = changes.messages.size();
    model.setStatus(MprisModel::Status::playing);
    model.setVolume(1.0);
    model.setStatus(MprisModel::Status::paused);
    ASSERT_TRUE(waitFor([&] { return changes.messages.size() > before; }));
    const QVariantMap paused = plain(changes.messages.at(before).arguments().value(1)).toMap();
    // An exact list of keys: a redundant announcement of the volume or the playing status would
    // show up either as an extra key or as a different message at this index.
    EXPECT_EQ(paused.keys(), QStringList{"PlaybackStatus"});
    EXPECT_EQ(paused.value("PlaybackStatus"), "Paused");
}

TEST_F(MprisTest, CallsBecomeThePlayersRequests) {
    loadTrack();
    // The rows for Next and for seeks past the end need a next item; the case without one follows
    // after the table.
    model.setCanGoNext(true);
    // SetPosition has to name the current track, so the id comes from the model.
    const QString track = model.trackId();
    QSignalSpy toggle(&model, &MprisModel::togglePlayRequested);
    QSignalSpy play(&model, &MprisModel::playRequested);
    QSignalSpy pause(&model, &MprisModel::pauseRequested);
    QSignalSpy stop(&model, &MprisModel::stopRequested);
    QSignalSpy next(&model, &MprisModel::nextRequested);
    QSignalSpy seek(&model, &MprisModel::seekRequested);
    QSignalSpy open(&model, &MprisModel::openRequested);

    struct Case {
        const char* what;
        QString method;
        QVariantList arguments;
        QSignalSpy* expected;  // none: nothing is asked of the player
        QVariant value;        // the request's argument, where it has one
    };
    // SetPosition takes an object path as its first argument; a plain string would give the call a
    // different D-Bus signature.
    const auto path = [](const QString& text) { return QVariant::fromValue(QDBusObjectPath(text)); };
    // The spies record requests without carrying them out, so the model stays playing at 3 s of 10
    // s and the rows do not depend on each other. Bus arguments are microseconds, the requests are
    // seconds: from 3 s, +2 s asks for 5.0, -10 s would be -7 and is held at 0.0, and +20 s would
    // be 23, past the end, so the next item is asked for.
    const Case cases[] = {
        {"toggle", "PlayPause", {}, &toggle, {}},
        {"pause while playing", "Pause", {}, &pause, {}},
        {"play while playing does nothing", "Play", {}, nullptr, {}},
        {"stop", "Stop", {}, &stop, {}},
        {"next with a next item", "Next", {}, &next, {}},
        {"previous: there is none", "Previous", {}, nullptr, {}},
        {"forward two seconds from three", "Seek", {2 * kSecond}, &seek, 5.0},
        {"back past the start lands at it", "Seek", {-10 * kSecond}, &seek, 0.0},
        {"forward past the end plays the next", "Seek", {20 * kSecond}, &next, {}},
        // The sum with the position would wrap round to a place near the start.
        {"the largest offset plays the next", "Seek", {kMaxOffset}, &next, {}},
        {"the smallest offset lands at the start", "Seek", {kMinOffset}, &seek, 0.0},
        {"to a position of this track", "SetPosition", {path(track), 7 * kSecond}, &seek, 7.0},
        {"a stale track id is ignored", "SetPosition", {path("/org/tovalu/track/99"), kSecond}, nullptr, {}},
        {"past the end is ignored", "SetPosition", {path(track), 11 * kSecond}, nullptr, {}},
        {"a negative position is ignored", "SetPosition", {path(track), -kSecond}, nullptr, {}},
        {"the largest position is ignored", "SetPosition", {path(track), kMaxOffset}, nullptr, {}},
        {"the smallest position is ignored", "SetPosition", {path(track), kMinOffset}, nullptr, {}},
        {"a local file",
         "OpenUri",
         {"file:///videos/%E7%AC%AC2%E8%AF%9D%20a.mkv"},
         &open,
         QUrl::fromLocalFile("/videos/第2话 a.mkv")},
        // Made on another system: the byte that is not UTF-8 stays encoded until the file opens.
        {"a name that is not UTF-8",
         "OpenUri",
         {"file:///videos/bad%FF.mkv"},
         &open,
         QUrl::fromEncoded("file:///videos/bad%FF.mkv")},
        // The system would read the name up to the NUL and open /videos/a.mkv instead.
        {"a NUL in the name is refused", "OpenUri", {"file:///videos/a.mkv%00.srt"}, nullptr, {}},
        {"a relative file is refused", "OpenUri", {"file:a.mkv"}, nullptr, {}},
        {"a web address is not ours", "OpenUri", {"https://example.invalid/a.mkv"}, nullptr, {}},
        {"not an address at all", "OpenUri", {""}, nullptr, {}},
    };
    // Watching all seven catches a call that makes the right request and a second, unwanted one as
    // well.
    QList<QSignalSpy*> all{&toggle, &play, &pause, &stop, &next, &seek, &open};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<int> counts;
        for (QSignalSpy* spy : all) {
            counts.append(spy->count());
        }
        // The reply comes after the call was carried out: whatever it asked for is asked by now.
        const QDBusMessage reply = call(kPlayer, c.method, c.arguments);
        // Ignored and refused calls also get a normal reply, not an error; that nothing was asked
        // shows in the counts alone.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        for (int i = 0; i < all.size(); ++i) {
            // Just the expected spy may grow, and by exactly one. With no spy expected the
            // comparison matches none, so all of them must stay as they were.
            EXPECT_EQ(all[i]->count(), counts[i] + (all[i] == c.expected ? 1 : 0)) << "spy " << i;
        }
        if (c.expected && c.value.isValid()) {
            EXPECT_EQ(c.expected->last().value(0), c.value);
        }
    }

    model.setStatus(MprisModel::Status::paused);
    // The count of 1 below is this call's alone, since Play in the table, sent while playing,
    // asked for nothing.
    call(kPlayer, "Play");
    EXPECT_EQ(play.count(), 1);
    // Without a next item neither Next nor a seek past the end does anything.
    model.setCanGoNext(false);
    const qsizetype nextBefore = next.count();
    call(kPlayer, "Next");
    call(kPlayer, "Seek", {20 * kSecond});
    call(kPlayer, "Seek", {kMaxOffset});
    EXPECT_EQ(next.count(), nextBefore);
}

TEST_F(MprisTest, VolumeAndRateAreWrittenWithinTheirRanges) {
    loadTrack();
    // Volume is a fraction on the bus and a whole percentage in the request: 0.35 becomes 35, and
    // 1.7 is held at 100. Rate is passed on as it is, and an unsuitable one is refused rather than
    // moved to the nearest limit.
    QSignalSpy volume(&model, &MprisModel::volumeRequested);
    QSignalSpy rate(&model, &MprisModel::rateRequested);
    struct Case {
        const char* name;
        double written;
        QSignalSpy* spy;
        QVariant asked;  // none: refused
    };
    const Case cases[] = {
        {"Volume", 0.35, &volume, 35},
        {"Volume", 1.7, &volume, 100},  // above full: full
        {"Volume", -0.5, &volume, 0},   // below silence: silence
        {"Rate", 1.5, &rate, 1.5},
        {"Rate", 0.0, &rate, {}},  // 0 would mean pausing: not a rate
        {"Rate", 8.0, &rate, {}},
        {"Volume", kNaN, &volume, {}},        // no number: refused
        {"Volume", kInfinity, &volume, 100},  // endlessly loud: full
        {"Volume", -kInfinity, &volume, 0},
        {"Rate", kNaN, &rate, {}},
        {"Rate", kInfinity, &rate, {}},
        {"Rate", -kInfinity, &rate, {}},
        {"Rate", -1.0, &rate, {}},  // backwards: not ours to play
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.written));
        const qsizetype before = c.spy->count();
        // The write succeeds on the bus even when the value is refused, so a client gets no error;
        // the missing request is the sign of refusal.
        EXPECT_TRUE(setProperty(c.name, c.written));
        if (c.asked.isValid()) {
            // Fatal, because the next line reads the spy's last entry, which must be the one this
            // write produced.
            ASSERT_EQ(c.spy->count(), before + 1);
            EXPECT_EQ(c.spy->last().value(0), c.asked);
        } else {
            EXPECT_EQ(c.spy->count(), before);
        }
    }
    // What the bus shows is what the player reports back, not what was asked.
    EXPECT_DOUBLE_EQ(property(kPlayer, "Volume").toDouble(), 1.0);
    model.setVolume(0.35);
    EXPECT_DOUBLE_EQ(property(kPlayer, "Volume").toDouble(), 0.35);
    // Comparing doubles exactly works here, since D-Bus carries the same 64-bit value that was
    // set.
    EXPECT_TRUE(waitFor([&] { return changedProperties().value("Volume") == 0.35; }));
}

TEST_F(MprisTest, JumpsAreAnnouncedAsSeeked) {
    loadTrack();
    // The signal carries the position given here, although the position source still says three
    // seconds.
    model.noteSeeked(4 * kSecond);
    ASSERT_TRUE(waitFor([&] { return !seeks.messages.isEmpty(); }));
    EXPECT_EQ(seeks.messages.first().arguments().value(0).toLongLong(), 4 * kSecond);
}

TEST_F(MprisTest, ASecondPlayerTakesANameOfItsOwn) {
    // A separate connection to the same bus stands for another running player; the fixture's
    // service already holds the plain name.
    const QDBusConnection other = bus.connect(QStringLiteral("second player"));
    MprisModel secondModel;
    MprisService second(&secondModel, other);
    ASSERT_TRUE(second.start()) << second.errorText().toStdString();
    // The fallback name ends in the process id: for process 4242 it would be the plain name
    // followed by ".instance4242". Both services live in this test process, so the id is known
    // here.
    EXPECT_EQ(second.serviceName(),
              kService + ".instance" + QString::number(QCoreApplication::applicationPid()));
    // The first player keeps its name, so clients already talking to it are not redirected.
    EXPECT_EQ(service->serviceName(), kService);
    EXPECT_TRUE(client->interface()->isServiceRegistered(second.serviceName()).value());
}

// A plain test without the fixture, as it needs no bus at all.
TEST(MprisWithoutBus, StartingFailsWithAReasonAndTheModelStillWorks) {
    // Connecting to a socket that does not exist still returns a connection object, just not a
    // connected one, and start() has to notice that.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/tovalu-bus"), QStringLiteral("none"));
    MprisModel model;
    MprisService service(&model, none);
    EXPECT_FALSE(service.start());
    EXPECT_FALSE(service.errorText().isEmpty());
    QSignalSpy changed(&model, &MprisModel::propertiesChanged);
    model.setStatus(MprisModel::Status::playing);
    // The model emits this directly, without D-Bus, so there is nothing to wait for.
    EXPECT_EQ(changed.count(), 1);
    // Qt keeps connections under their names for the whole process; this releases the name again.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

#include "MprisTest.moc"
