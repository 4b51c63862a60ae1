/*
 * Runs a window-modal open dialog that can confirm a folder as well as a file, and hands the
 * outcome to a callback. present creates the dialog and connects its end before opening it. On
 * "Open", accept first turns the selection into URLs in picked_ and then closes the dialog, whose
 * finished handler passes them on.
 */
#include "ui/PickFileDialog.h"

#include <QFileInfo>

#include "files/LocalFileManager.h"

namespace {

QUrl asDialogUrl(const QString& path) {
    const QFileInfo info(path);
    QString absolute = info.absoluteFilePath();
    if (info.isDir() && !absolute.endsWith(QLatin1Char('/'))) {
        absolute += QLatin1Char('/');
    }
    return QUrl::fromLocalFile(absolute);
}

}  // namespace

PickFileDialog::PickFileDialog(QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowModality(Qt::WindowModal);
}

void PickFileDialog::startAt(const QUrl& url) {
    // A URL that is not local leaves the dialog's starting folder as it was.
    if (!url.isLocalFile()) {
        return;
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (info.isDir()) {
        setDirectory(path);
    } else {
        setDirectory(info.absolutePath());
        selectFile(info.fileName());
    }
}

void PickFileDialog::accept() {
    const QStringList selected = selectedFiles();
    // Set before accepting: the dialog reports its end from within accept().
    picked_.clear();
    for (const QString& path : selected) {
        picked_.append(asDialogUrl(path));
    }
    if (selected.size() == 1 && QFileInfo(selected.first()).isDir()) {
        // QFileDialog::accept would walk into the folder in this file mode, so its base version is
        // called to close the dialog.
        QDialog::accept();
        return;
    }
    // This may refuse the selection and keep the dialog open; the next attempt rebuilds picked_
    // from empty.
    QFileDialog::accept();
}

void PickFileDialog::present(QWidget* owner, const std::optional<QUrl>& start,
                             std::function<void(std::optional<QList<QUrl>>)> done) {
    QWidget* window = owner ? owner->window() : nullptr;
    if (!window || !window->isVisible()) {
        // done is not called on this path, so a caller must not count on an answer.
        return;
    }
    auto* dialog = new PickFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (start) {
        dialog->startAt(*start);
    }
    // With the dialog as context, the connection and the captured callback go away with it.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int response) {
        if (response != QDialog::Accepted) {
            done(std::nullopt);
            return;
        }
        done(dialog->pickedUrls());
    });
    dialog->open();
}

void PickFileDialog::install(LocalFileManager& manager) {
    manager.setPickDialog(&PickFileDialog::present);
}
