#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <mutex>
#include <type_traits>
#include <utility>

// Work too slow for the GUI thread (reading a file, deriving a large table): runs `work` on
// the background pool, then `done` with its result on the GUI thread, and only while
// `context` lives. Call it from the GUI thread.
//
// Unlike deliverTo, the context is never touched off the GUI thread: the result is posted to
// the application object and the context checked there, so a context destroyed while the work
// runs is no race. `work` must not refer to the context or to anything it owns.
//
// The pool is not Qt's global one, which the application object waits for when it goes: a
// worker stuck in a read from a hung disk would hold the quitting program for good. At quit
// the work is abandoned instead (abandon()); the process ends around whatever still runs.
class Background {
public:
    template <class Work, class Done>
    static void run(QObject* context, Work work, Done done) {
        using Value = std::decay_t<std::invoke_result_t<Work&>>;
        pool().start(
            [guard = QPointer<QObject>(context), work = std::move(work), done = std::move(done)]() mutable {
                Value value = work();
                post([guard, done, value = std::move(value)]() mutable {
                    if (guard) {
                        done(std::move(value));
                    }
                });
            });
    }

    // Runs `function` on the GUI thread later, unless the work was abandoned meanwhile (or
    // the program is ending). Safe from any thread.
    template <class Function>
    static void post(Function&& function) {
        std::lock_guard lock(postMutex());
        QCoreApplication* application = QCoreApplication::instance();
        if (abandonedFlag() || !application) {
            return;  // nobody is left to take the result
        }
        QMetaObject::invokeMethod(application, std::forward<Function>(function), Qt::QueuedConnection);
    }

    // The pool background work runs on. It lives to the end of the process and nothing waits
    // for it.
    static QThreadPool& pool();

    // For the end of the program, on the GUI thread: work not yet started never starts, work
    // under way finishes unheard, and nothing waits for it. Returns at once. It holds for the
    // rest of the process; the application object's end does it too.
    static void abandon();
    static bool abandoned();

private:
    static std::mutex& postMutex();
    static bool& abandonedFlag();
};
