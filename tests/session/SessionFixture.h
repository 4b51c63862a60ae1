#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

#include "media/MediaPlayer.h"
#include "session/PlaybackSession.h"
#include "session/PlayerServices.h"
#include "storage/Preferences.h"
#include "support/FakeService.h"
#include "support/TestProfile.h"

namespace tovalu::test {

// A playback session over the process's services, with the fake service over loopback as its
// host and a folder for the clips; libVLC plays without a sound card.
class SessionFixture : public testing::Test {
protected:
    void SetUp() override {
        MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
        ASSERT_TRUE(service.start());
        Preferences::shared().host.set(service.hostUrl());
        folder = TestProfile::makeDir(QStringLiteral("videos"));
        session = std::make_unique<PlaybackSession>(PlayerServices::shared());
    }

    void TearDown() override {
        session.reset();
        service.setHolding(false);
    }

    void serve(const QJsonArray& episodes) { service.setCatalogue(QJsonObject{{"episodes", episodes}}); }
    bool playing() { return session->state() == PlayerStatus::playing && session->length() > 0; }

    FakeService service;
    QString folder;
    std::unique_ptr<PlaybackSession> session;
};

}  // namespace tovalu::test
