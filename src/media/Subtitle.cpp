/*
 * Selects a track inside the media by passing its stored id to the player.
 */
#include "media/Subtitle.h"

#include "media/MediaPlayer.h"

void Subtitle::load(MediaPlayer& player) const {
    player.setCurrentSubtitleTrack(index_);
}
