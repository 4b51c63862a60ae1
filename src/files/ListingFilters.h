#pragma once

#include <QUrl>

#include "files/File.h"

// What every file manager keeps of a folder's listing, whatever the folder is on.

// The files (never folders) of a listing whose address the predicate takes; a failed listing
// passes on as it is.
FilesCompletion keepOnly(bool (*predicate)(const QUrl&), const FilesCompletion& completion);
// The companions of the media file at `media` in a listing of its folder: files whose name
// holds the media's name without its extension.
FilesCompletion keepCompanionsOf(const QUrl& media, const FilesCompletion& completion);
