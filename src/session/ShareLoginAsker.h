#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// Asks the user for a share's password: the screen shows a dialog, a test answers from a
// script. why says why the user is asked (the keyring is missing, the password was refused);
// done gets the password, or nothing when the user gives up. Called on the GUI thread.
class ShareLoginAsker {
public:
    struct Request {
        QUrl share;  // with the user, never a password
        QString why;
        bool again = false;  // the password just given was refused
    };
    virtual ~ShareLoginAsker() = default;
    virtual void askPassword(const Request& request, std::function<void(std::optional<QString>)> done) = 0;
};
