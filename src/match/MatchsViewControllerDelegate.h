#pragma once

#include <QtGlobal>

class MatchsViewController;

// Hears what the user chose in the match results panel; the player implements it and
// closes the panel's window in both cases.
class MatchsViewControllerDelegate {
public:
    virtual ~MatchsViewControllerDelegate() = default;
    // An episode was chosen, in the list or through the episode search.
    virtual void didSelectEpisode(MatchsViewController* panel, qint64 episodeId) = 0;
    // The file is to play without the service's danmaku.
    virtual void didSelectPlayNow(MatchsViewController* panel) = 0;
};
