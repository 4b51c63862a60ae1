#pragma once

#include "files/File.h"

class MediaPlayer;

// What the play list panel needs of the player screen: the engine whose play list it shows and
// edits, closing the panels the screen presents, and playing a file.
class PlayerListViewControllerDelegate {
public:
    virtual ~PlayerListViewControllerDelegate() = default;

    // The engine; null when there is none.
    virtual MediaPlayer* player() = 0;
    virtual void dismissPresentedPanels() = 0;
    // Stops what plays, matches the file, loads its danmaku and plays it.
    virtual void playFile(const FileRef& file) = 0;
    // Opens the match panel for the playing item, to choose its episode again.
    virtual void searchDanmakuForCurrentFile() = 0;
};
