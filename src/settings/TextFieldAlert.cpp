/*
 * Builds a small modal dialog around one text field and returns what was typed. Confirming passes
 * the text through the optional validator: a refusal is shown under the field and the dialog stays
 * open, otherwise it is accepted. Cancelling skips the validator.
 */
#include "settings/TextFieldAlert.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

TextFieldAlert::TextFieldAlert(const QString& message, const QString& informativeText, const QSize& fieldSize,
                               QWidget* parent)
    : QDialog(parent),
      messageLabel_(new QLabel(message, this)),
      informativeLabel_(new QLabel(informativeText, this)),
      textField_(new QLineEdit(this)),
      errorLabel_(new QLabel(this)),
      okButton_(new QPushButton(tr("确定"), this)),
      cancelButton_(new QPushButton(tr("取消"), this)) {
    setModal(true);
    setWindowTitle(message);

    QFont bold = messageLabel_->font();
    bold.setBold(true);
    messageLabel_->setFont(bold);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    informativeLabel_->setTextFormat(Qt::PlainText);
    informativeLabel_->setWordWrap(true);
    informativeLabel_->setVisible(!informativeText.isEmpty());
    textField_->setFixedSize(fieldSize);
    // A refusal can quote what the user typed, so it is shown as plain text and never read as
    // markup.
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    // Long refusals wrap at 300 pixels or at the field's width if that is larger: a field 150 wide
    // gives 300, one 400 wide gives 400.
    errorLabel_->setMaximumWidth(std::max(fieldSize.width(), 300));
    errorLabel_->setStyleSheet(QStringLiteral("color: #d70015;"));
    errorLabel_->hide();

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->addWidget(messageLabel_);
    texts->addWidget(informativeLabel_);
    texts->addWidget(textField_);
    texts->addWidget(errorLabel_);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(texts, 1);

    okButton_->setDefault(true);
    okButton_->setAutoDefault(true);
    // Without this, the cancel button would become the default when it gets the focus, and Enter
    // would cancel.
    cancelButton_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint, so it grows when the error label appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(okButton_, &QPushButton::clicked, this, [this] {
        // Looked up at click time, so a validator set after construction takes effect.
        if (validator_) {
            if (const std::optional<QString> refusal = validator_(textField_->text())) {
                errorLabel_->setText(*refusal);
                errorLabel_->show();
                textField_->setFocus();
                return;
            }
        }
        accept();
    });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    textField_->setFocus();
}

std::optional<QString> TextFieldAlert::runModal() {
    // An empty text that was accepted comes back as an empty string, distinct from no value on
    // cancel; the host dialog relies on this to restore its default.
    if (exec() != QDialog::Accepted) return std::nullopt;
    return textField_->text();
}
