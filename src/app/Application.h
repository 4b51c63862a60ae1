#pragma once

#include <QApplication>

// The program's application object. An exception that escapes an event handler must not be
// swallowed by the event loop: with crashOnExceptions set (the start-up sets it) the process
// reports it on the diagnostic output and aborts, so that a fault never goes on unnoticed in a
// half-updated state.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    static void setCrashOnExceptions(bool crash);
    static bool crashOnExceptions();

    bool notify(QObject* receiver, QEvent* event) override;
};
