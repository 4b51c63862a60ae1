#pragma once

#include <QUrl>

#include "media/SubtitleProtocol.h"

// A subtitle file of its own, added to playback beside the media's tracks. The name is
// normally that of the file it was copied from; the URL points at the file to load.
class ExternalSubtitle final : public SubtitleProtocol {
public:
    ExternalSubtitle(QString name, QUrl url) : name_(std::move(name)), url_(std::move(url)) {}

    QString name() const override { return name_; }
    const QUrl& url() const { return url_; }
    void load(MediaPlayer& player) const override;

    bool operator==(const ExternalSubtitle& other) const {
        return name_ == other.name_ && url_ == other.url_;
    }

private:
    QString name_;
    QUrl url_;
};
