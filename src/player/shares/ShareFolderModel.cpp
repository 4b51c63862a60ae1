/*
 * Holds one folder listing as a flat, sorted list and hands it to a view row by row. setEntries
 * sorts the entries before swapping them in, so a row number is simply a position in that vector.
 * Both data and outside callers reach an entry through entryAt, which also does the bounds check.
 */
#include "player/shares/ShareFolderModel.h"

#include <QApplication>
#include <QCollator>
#include <QLocale>
#include <QStyle>
#include <algorithm>

namespace {

QString nameOf(const File& file) {
    QString path = file.url().path();
    // A folder path may end in a slash, and the section after that slash would be empty: "/a/b/"
    // yields "b" only once it is cut.
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path.section(QLatin1Char('/'), -1);
}

}  // namespace

void ShareFolderModel::setEntries(FileList entries) {
    QCollator collator;
    // Digits compare by value, so "2.mp4" comes before "10.mp4".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const FileRef& a, const FileRef& b) {
        const bool aFolder = a->type() == FileType::folder;
        const bool bFolder = b->type() == FileType::folder;
        if (aFolder != bFolder) return aFolder;
        return collator.compare(nameOf(*a), nameOf(*b)) < 0;
    });
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

// Returns null for an invalid or outdated index, which data turns into an empty value.
FileRef ShareFolderModel::entryAt(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= int(entries_.size())) return nullptr;
    return entries_[size_t(index.row())];
}

int ShareFolderModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is an entry, and entries have no children in a flat list.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant ShareFolderModel::data(const QModelIndex& index, int role) const {
    const FileRef entry = entryAt(index);
    if (!entry) return {};
    const bool folder = entry->type() == FileType::folder;
    switch (role) {
        case Qt::DisplayRole:
            return folder ? nameOf(*entry) + QLatin1Char('/') : nameOf(*entry);
        case Qt::DecorationRole:
            return QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
        case Qt::ToolTipRole:
            return folder ? nameOf(*entry) : QLocale().formattedDataSize(entry->fileSize());
        default:
            return {};
    }
}
