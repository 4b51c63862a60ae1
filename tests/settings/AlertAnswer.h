#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "settings/TextFieldAlert.h"

namespace settingstest {

// Answers an alert once its modal loop runs: types `text` and presses "确定", or presses "取消"
// when no text is given.
inline void answer(TextFieldAlert* alert, std::optional<QString> text) {
    QPointer<TextFieldAlert> guard(alert);
    QTimer::singleShot(0, alert, [guard, text] {
        if (!guard) return;
        if (text) {
            guard->textField()->setText(*text);
            guard->okButton()->click();
        } else {
            guard->cancelButton()->click();
        }
    });
}

}  // namespace settingstest
