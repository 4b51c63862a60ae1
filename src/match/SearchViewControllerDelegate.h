#pragma once

#include <QtGlobal>

class SearchViewController;

// Hears which episode the user chose in the episode search panel.
class SearchViewControllerDelegate {
public:
    virtual ~SearchViewControllerDelegate() = default;
    virtual void didSelectEpisode(SearchViewController* panel, qint64 episodeId) = 0;
};
