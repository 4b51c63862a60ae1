#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "danmaku/DanmakuFilter.h"

class Preferences;

// Makes the filter of the stored block list and switches (DanmakuFilter::fromPreferences)
// without holding the GUI thread. A short list is made at once; a long one (a hundred thousand
// imported rules take seconds to check and compile) is decoded, checked and compiled on a
// worker thread, while the filter in use stays until the new one is ready.
//
// The latest load wins: a filter made for an earlier one is dropped, and none is handed over
// once the loader is gone. Call it from the GUI thread.
class DanmakuFilterLoader {
public:
    using LoadedCallBack = std::function<void(std::shared_ptr<const DanmakuFilter>)>;

    // The stored list up to which the filter is made at once (some hundred rules).
    static constexpr qsizetype kMaxBytesAtOnce = 16 * 1024;

    DanmakuFilterLoader();
    ~DanmakuFilterLoader();
    DanmakuFilterLoader(const DanmakuFilterLoader&) = delete;
    DanmakuFilterLoader& operator=(const DanmakuFilterLoader&) = delete;

    // `done` gets the filter on the GUI thread: before load() returns, or later.
    void load(const Preferences& preferences, LoadedCallBack done);
    // Whether a filter is being made on a worker thread for the latest load.
    bool isLoading() const { return loading_ != 0 && loading_ == generation_; }

private:
    quint64 generation_ = 0;
    quint64 loading_ = 0;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};
