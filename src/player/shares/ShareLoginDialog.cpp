/*
 * Builds a one-off password dialog and returns without waiting for the user; the answer arrives
 * later through done. With no owner left there is nothing to open over, so done gets nullopt
 * before askPassword returns. Callers must therefore cope with both an immediate and a delayed
 * answer.
 */
#include "player/shares/ShareLoginDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "files/ShareError.h"

void ShareLoginDialog::askPassword(const Request& request, std::function<void(std::optional<QString>)> done) {
    if (!owner_) {
        done(std::nullopt);
        return;
    }
    auto* dialog = new QDialog(owner_->window());
    // The dialog frees itself on closing, since no member keeps a pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QCoreApplication::translate("ShareLoginDialog", "登录网络位置"));
    auto* layout = new QVBoxLayout(dialog);
    QString text = request.again ? QCoreApplication::translate("ShareLoginDialog",
                                                               "密码不正确，请再输入一次“%1”的密码：")
                                 : QCoreApplication::translate("ShareLoginDialog", "请输入“%1”的密码：");
    auto* label = new QLabel(text.arg(ShareError::shown(request.share)), dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    if (!request.why.isEmpty()) {
        auto* why = new QLabel(request.why, dialog);
        why->setWordWrap(true);
        // Disabled only to draw the reason dimmed; a label takes no input here.
        why->setEnabled(false);
        layout->addWidget(why);
    }
    auto* password = new QLineEdit(dialog);
    password->setEchoMode(QLineEdit::Password);
    password->setObjectName(QStringLiteral("sharePassword"));
    layout->addWidget(password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // OK, Cancel and closing the window all end in finished, so this one handler answers for each
    // of them. done is captured by value because askPassword has returned by then. An accepted
    // empty field gives an empty string, which differs from the nullopt of a cancel.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, password, done](int result) {
        if (result == QDialog::Accepted) {
            done(password->text());
        } else {
            done(std::nullopt);
        }
        Q_UNUSED(dialog);
    });
    dialog->open();
}
