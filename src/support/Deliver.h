#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Wraps a completion so that it runs later on the context's thread, and only while the
// context lives. Completions handed to services and dialogs go through this instead of
// guarding the owner by hand in every lambda: a call after the context is gone does nothing.
//
//     network.danmakuWithEpisodeId(id, ..., deliverTo(this, [this](const Response<CommentCollection>& answer)
//     { ... }));
template <class F>
auto deliverTo(QObject* context, F&& function) {
    return [context = QPointer<QObject>(context), function = std::forward<F>(function)](auto&&... args) {
        if (!context) {
            return;
        }
        QMetaObject::invokeMethod(
            context.data(),
            [context, function, saved = std::make_tuple(std::decay_t<decltype(args)>(args)...)]() mutable {
                if (context) {
                    std::apply(function, std::move(saved));
                }
            },
            Qt::QueuedConnection);
    };
}
