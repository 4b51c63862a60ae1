#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

class LocalFileManager;

// The open dialog: one file or one folder. Qt's dialog picks either files or folders, so
// this one runs in file mode and lets "Open" on a selected folder pick that folder;
// double-clicking a folder still walks into it. Always Qt's own dialog, window-modal over
// its parent (the sheet of the window it belongs to).
class PickFileDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit PickFileDialog(QWidget* parent);

    // Opens the dialog over owner's window (nothing at all when it has no visible window) and
    // calls done with what was confirmed, or with nothing when cancelled.
    static void present(QWidget* owner, const std::optional<QUrl>& start,
                        std::function<void(std::optional<QList<QUrl>>)> done);
    // Makes the manager's pickFiles open this dialog.
    static void install(LocalFileManager& manager);

    // Start in this folder (a file URL starts in its folder with the file selected).
    void startAt(const QUrl& url);

    // What was confirmed: one URL, a folder as a directory URL (trailing "/").
    QList<QUrl> pickedUrls() const { return picked_; }

    void accept() override;

private:
    QList<QUrl> picked_;
};
