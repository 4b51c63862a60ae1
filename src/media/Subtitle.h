#pragma once

#include "media/SubtitleProtocol.h"

// A subtitle track inside the media, by libVLC's track id.
class Subtitle final : public SubtitleProtocol {
public:
    Subtitle(int index, QString name) : index_(index), name_(std::move(name)) {}

    int index() const { return index_; }
    QString name() const override { return name_; }
    void load(MediaPlayer& player) const override;

    bool operator==(const Subtitle& other) const { return index_ == other.index_ && name_ == other.name_; }

private:
    int index_;
    QString name_;
};
