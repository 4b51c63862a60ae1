#pragma once

#include <QList>
#include <QUrl>

#include "files/File.h"
#include "support/Error.h"

// The videos that a list of named files and folders opens, as a drop or a command line names
// them (a share's through its own manager): a folder gives the videos it directly holds,
// sorted by path; a file is kept when it is a video. Each path counts once however often it
// is named, and so does each video. Special files (FIFOs, sockets, character devices) are
// never taken: one named on its own is refused with its reason, one in a folder left out.
// Lists folders and looks at every file: run it off the GUI thread.
class MediaCollector {
public:
    struct Collected {
        QList<QUrl> videos;
        // Why named files were not taken.
        QList<Error> refused;
    };

    static Collected collect(const QList<QUrl>& urls);
    // The same, as files ready for the play list (their sizes read).
    static FileList files(const QList<QUrl>& videos);
};
