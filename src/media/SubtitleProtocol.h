#pragma once

#include <QString>
#include <memory>

class MediaPlayer;

// A subtitle the user can choose: a track of the media or a file of its own.
class SubtitleProtocol {
public:
    virtual ~SubtitleProtocol() = default;
    virtual QString name() const = 0;
    // Makes this the subtitle the engine shows.
    virtual void load(MediaPlayer& player) const = 0;
};

using SubtitleRef = std::shared_ptr<const SubtitleProtocol>;
