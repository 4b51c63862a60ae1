#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

#include "files/FileManagerProtocol.h"
#include "files/URLFilterType.h"

class LocalFileManager final : public FileManagerProtocol {
public:
    static LocalFileManager& shared();

    // Shows the open dialog over the owner's window, starting at start, and calls done once
    // with the confirmed URLs, or with nothing when cancelled; it never calls done when the
    // owner has no visible window. The widget layer provides it: this layer has no widgets.
    using PickDialogCallBack = std::function<void(QWidget* owner, const std::optional<QUrl>& start,
                                                  std::function<void(std::optional<QList<QUrl>>)> done)>;
    void setPickDialog(PickDialogCallBack dialog) { pickDialog_ = std::move(dialog); }

    FileRef fileWithUrl(const QUrl& url) override;
    void contentsOfFolder(const File& folder, const FilesCompletion& completion) override;
    void danmakuFiles(const File& folder, const FilesCompletion& completion) override;
    void subtitleFiles(const File& folder, const FilesCompletion& completion) override;
    void companionFiles(const File& media, CompanionKind kind, const FilesCompletion& completion) override;
    void pickFiles(const std::optional<FileRef>& initialFolder, QWidget* owner, URLFilterType filter,
                   bool includeAll, const FilesCompletion& completion) override;

    // What the open dialog does with the chosen URLs once confirmed: folders expanded one
    // level, filtered unless includeAll, sorted by path as plain strings.
    FileList expandPicked(const QList<QUrl>& chosen, URLFilterType filter, bool includeAll);

private:
    PickDialogCallBack pickDialog_;
};
