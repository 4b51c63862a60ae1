#pragma once

#include <QPointer>
#include <QWidget>

#include "session/ShareLoginAsker.h"

// Asks for a share's password in a small window-modal dialog over the owner's window, saying
// why it asks (no keyring, or the last password was refused).
class ShareLoginDialog final : public ShareLoginAsker {
public:
    // The window the dialog opens over; asked without one, the answer is nothing.
    void setOwner(QWidget* owner) { owner_ = owner; }
    void askPassword(const Request& request, std::function<void(std::optional<QString>)> done) override;

private:
    QPointer<QWidget> owner_;
};
