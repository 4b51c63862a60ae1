#pragma once

#include <QString>

// One audio track of the playing media: libVLC's track id and its name.
struct AudioChannel {
    int index = -1;
    QString name;

    bool operator==(const AudioChannel& other) const = default;
};
