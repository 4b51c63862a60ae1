#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <type_traits>
#include <utility>

// Work too slow for the GUI thread (reading a file, deriving a large table): runs `work` on
// Qt's global thread pool, then `done` with its result on the GUI thread, and only while
// `context` lives. Call it from the GUI thread.
//
// Unlike deliverTo, the context is never touched off the GUI thread: the result is posted to
// the application object and the context checked there, so a context destroyed while the work
// runs is no race. `work` must not refer to the context or to anything it owns.
class Background {
public:
    template <class Work, class Done>
    static void run(QObject* context, Work work, Done done) {
        using Value = std::decay_t<std::invoke_result_t<Work&>>;
        QThreadPool::globalInstance()->start(
            [guard = QPointer<QObject>(context), work = std::move(work), done = std::move(done)]() mutable {
                Value value = work();
                QCoreApplication* application = QCoreApplication::instance();
                if (!application) {
                    return;  // the program is ending: nobody is left to take the result
                }
                QMetaObject::invokeMethod(
                    application,
                    [guard, done, value = std::move(value)]() mutable {
                        if (guard) {
                            done(std::move(value));
                        }
                    },
                    Qt::QueuedConnection);
            });
    }
};
