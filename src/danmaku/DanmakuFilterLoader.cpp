/*
 * Each load() takes the next number from generation_ and either builds the filter before returning
 * or hands the raw bytes to a worker. The worker's result is passed on only if its number still
 * matches generation_. loading_ holds the number of the load on a worker, or 0.
 */
#include "danmaku/DanmakuFilterLoader.h"

#include "storage/DebugLine.h"
#include "storage/Preferences.h"
#include "support/Background.h"

DanmakuFilterLoader::DanmakuFilterLoader() = default;
DanmakuFilterLoader::~DanmakuFilterLoader() = default;

void DanmakuFilterLoader::load(const Preferences& preferences, LoadedCallBack done) {
    const quint64 generation = ++generation_;
    // The store is read here; what is slow is decoding, checking and compiling the rules.
    const std::optional<QByteArray> stored = preferences.danmakuBlockListData();
    const DanmakuFilter::Types types = DanmakuFilter::typesFromPreferences(preferences);
    if (!stored || stored->size() <= kMaxBytesAtOnce) {
        loading_ = 0;
        done(DanmakuFilter::fromPreferences(preferences));
        return;
    }
    loading_ = generation;
    // The worker gets its own copies of the bytes and types, so it never touches the preferences
    // or this object.
    Background::run(
        context_.get(),
        [bytes = *stored, types] {
            QString error;
            const std::optional<QStringList> written = Preferences::decodeSubtitleLoadOrder(bytes, &error);
            if (!written) {
                writeDebugLine(QStringLiteral("读取 danmakuBlockList 失败 error: ") + error);
            }
            // A list that fails to decode gives a filter without rules, but the type switches
            // still apply.
            return DanmakuFilter::fromRules(written.value_or(QStringList()), types);
        },
        [this, generation, done = std::move(done)](std::shared_ptr<const DanmakuFilter> filter) {
            if (generation != generation_) {
                return;  // a later load is under way or done
            }
            // Cleared before the call, so isLoading() is already false inside `done`.
            loading_ = 0;
            done(std::move(filter));
        });
}
