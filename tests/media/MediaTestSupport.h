#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <memory>
#include <vector>

#include "media/MediaPlayer.h"
#include "media/MediaPlayerDelegate.h"

// What the media tests share: a delegate that writes down every call, and colour checks
// for the generated clips.
namespace tovalu::test {

class RecordingDelegate final : public MediaPlayerDelegate {
public:
    void statusChanged(PlayerStatus status) override { statuses.push_back(status); }
    void timeChanged() override { ++timeReports; }
    void playItem(const FileRef& item) override { playItems.push_back(item); }
    void playListChanged() override { ++listChanges; }

    bool lastStatusIs(PlayerStatus status) const { return !statuses.empty() && statuses.back() == status; }

    std::vector<PlayerStatus> statuses;
    int timeReports = 0;
    std::vector<FileRef> playItems;
    int listChanges = 0;
};

// Pure colours survive the round trip through the video codec only roughly.
inline bool isColour(QRgb pixel, int red, int green, int blue) {
    return std::abs(qRed(pixel) - red) < 60 && std::abs(qGreen(pixel) - green) < 60 &&
           std::abs(qBlue(pixel) - blue) < 60;
}
inline bool centreIs(const QImage& image, int red, int green, int blue) {
    return !image.isNull() && isColour(image.pixel(image.width() / 2, image.height() / 2), red, green, blue);
}

// Options for every engine in the tests: no sound card here.
inline void useTestInstance() {
    MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
}

// A fresh player with a recording delegate for each case.
class MediaPlayerFixture : public testing::Test {
protected:
    void SetUp() override {
        useTestInstance();
        player = std::make_unique<MediaPlayer>();
        player->setDelegate(&delegate);
    }

    RecordingDelegate delegate;
    std::unique_ptr<MediaPlayer> player;
};

}  // namespace tovalu::test
