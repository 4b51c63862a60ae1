#pragma once

#include <QList>

#include "library/LibraryContent.h"
#include "storage/LibraryItemStore.h"

// Sorts the library's files into series. A file with a match belongs to its anime (the
// service names each season and split cour apart); one without belongs to its folder and the
// title its name carries, a season or part mark included, so "S2" and "Part 2" stay apart.
// Episodes go by number (the match's episode title, else the file name), specials after the
// regular ones; a second file of the same episode is kept and marked a duplicate. Hidden
// files are left out. Pure: runs on any thread.
class SeriesGrouping {
public:
    static constexpr int kContinueLimit = 20;

    static LibraryContent group(const QList<LibraryItemStore::Item>& items);
};
