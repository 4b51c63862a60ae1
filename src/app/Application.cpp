/*
 * Runs Qt's event delivery inside a try block and, when a handler throws, either aborts or logs
 * and carries on, depending on one process-wide flag.
 */
#include "app/Application.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "support/LogCategories.h"

namespace {
// Atomic because notify runs in whichever thread delivers the event.
std::atomic<bool> crashFlag{false};

[[noreturn]] void abortWith(const char* what) {
    std::fprintf(stderr, "tovalu: uncaught exception: %s\n", what);
    // abort need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}
}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

void Application::setCrashOnExceptions(bool crash) {
    crashFlag = crash;
}

bool Application::crashOnExceptions() {
    return crashFlag;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (crashFlag) {
            abortWith(e.what());
        }
        qCCritical(lcApp, "exception in an event handler: %s", e.what());
    } catch (...) {
        if (crashFlag) {
            abortWith("unknown");
        }
        qCCritical(lcApp, "exception in an event handler");
    }
    // Reached only after a logged exception: the event counts as not handled.
    return false;
}
