/*
 * An open dialog, Qt's own and window-modal, that lets a folder be picked as well as a file.
 * startAt places it, and accept turns the selection into URLs in picked_, a folder's ending in
 * "/", before it closes.
 */
#include "files/PickFileDialog.h"

#include <QFileInfo>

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
    // QFileDialog::accept would enter a selected folder and stay open in this file mode; calling
    // the base class QDialog ends the dialog with the folder as the choice.
    if (selected.size() == 1 && QFileInfo(selected.first()).isDir()) {
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}
