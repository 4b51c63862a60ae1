#pragma once

#include <QAbstractListModel>

#include "files/File.h"

// The entries of one share folder for a list view: folders first, then files, each by name
// as a person sorts them (numbers by value, letter case aside).
class ShareFolderModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(FileList entries);
    const FileList& entries() const { return entries_; }
    FileRef entryAt(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    FileList entries_;
};
