#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>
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
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // Shows the alert and waits for an answer: the field's text on "确定", none on "取消" or when
    // the alert is closed another way.
    std::optional<QString> runModal();

private:
    QLabel* messageLabel_;
    QLabel* informativeLabel_;
    QLineEdit* textField_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};
