#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// A modal alert of informational style with a message, an optional informative text, a text
// field as its accessory and the buttons "确定" and "取消" in that order.
class TextFieldAlert : public QDialog {
    Q_OBJECT

public:
    TextFieldAlert(const QString& message, const QString& informativeText, const QSize& fieldSize,
                   QWidget* parent = nullptr);

    QLabel* messageLabel() const { return messageLabel_; }
    QLabel* informativeLabel() const { return informativeLabel_; }
    QLineEdit* textField() const { return textField_; }
    // The refusal of the text given, under the field; hidden until there is one.
    QLabel* errorLabel() const { return errorLabel_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // Shows the alert and waits for an answer: the field's text on "确定", none on "取消" or when
    // the alert is closed another way.
    std::optional<QString> runModal();

    // Checks the text on "确定": a refusal (a readable message) keeps the alert open and shows
    // under the field, so that the user can correct what they typed.
    using Validator = std::function<std::optional<QString>(const QString& text)>;
    void setValidator(Validator validator) { validator_ = std::move(validator); }

private:
    QLabel* messageLabel_;
    QLabel* informativeLabel_;
    QLineEdit* textField_;
    QLabel* errorLabel_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    Validator validator_;
};
