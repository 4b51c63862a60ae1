#pragma once

#include "files/FileManagerProtocol.h"
#include "files/URLFilterType.h"

#include <QList>
#include <QUrl>

class LocalFileManager final : public FileManagerProtocol {
public:
    static LocalFileManager& shared();

    void contentsOfFolder(const File& folder, const FilesCompletion& completion) override;
    void danmakuFiles(const File& folder, const FilesCompletion& completion) override;
    void subtitleFiles(const File& folder, const FilesCompletion& completion) override;
    void companionFiles(const File& media, CompanionKind kind, const FilesCompletion& completion) override;
    void pickFiles(const std::optional<FileRef>& initialFolder, QWidget* owner, URLFilterType filter,
                   bool includeAll, const FilesCompletion& completion) override;

    // What the open dialog does with the chosen URLs once confirmed: folders expanded one
    // level, filtered unless includeAll, sorted by path as plain strings.
    FileList expandPicked(const QList<QUrl>& chosen, URLFilterType filter, bool includeAll);
};
