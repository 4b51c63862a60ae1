/*
 * Once a second, takes the engine's counts and appends them to the file as a line of JSON. Taking
 * them also resets them, so a second reader of the same statistics would get part of the counts
 * and leave the rest to this one. The timer runs only if the file could be opened, and stops once
 * the engine is gone.
 */
#include "danmaku/render/DanmakuStatsLog.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "danmaku/render/DanmakuEngine.h"
#include "support/LogCategories.h"

DanmakuStatsLog* DanmakuStatsLog::startFromEnvironment(DanmakuEngine* engine, QObject* parent) {
    const QString path = qEnvironmentVariable(kEnvironmentVariable);
    if (path.isEmpty() || !engine) {
        return nullptr;
    }
    auto* log = new DanmakuStatsLog(engine, path, parent);
    if (!log->isOpen()) {
        delete log;
        return nullptr;
    }
    return log;
}

DanmakuStatsLog::DanmakuStatsLog(DanmakuEngine* engine, const QString& path, QObject* parent)
    : QObject(parent), engine_(engine), file_(path) {
    // Append keeps the lines of earlier runs. On failure the timer is never started, and
    // startFromEnvironment sees isOpen() false and deletes the object.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qCWarning(lcDanmaku, "cannot write statistics to %s: %s", qPrintable(path),
                  qPrintable(file_.errorString()));
        return;
    }
    if (engine_) {
        engine_->stats().take();  // count from now on
    }
    connect(&timer_, &QTimer::timeout, this, &DanmakuStatsLog::writeLine);
    timer_.start(1000);
}

void DanmakuStatsLog::setVideoFrameCounter(std::function<quint64()> counter) {
    videoFrameCounter_ = std::move(counter);
    // Reading the counter now makes the first difference start here, not at zero. An empty
    // function leaves videoFrames out of the lines.
    videoFramesBefore_ = videoFrameCounter_ ? videoFrameCounter_() : 0;
}

void DanmakuStatsLog::writeLine() {
    // The QPointer turns null when the engine is destroyed, which may happen before this object
    // goes.
    if (!engine_ || !file_.isOpen()) {
        timer_.stop();
        return;
    }
    const DanmakuStats::Period period = engine_->stats().take();
    QJsonArray intervals;
    for (const double ms : period.intervalsMs) {
        // Two decimals keep the line short: 16.6667 becomes 16.67.
        intervals.append(std::round(ms * 100) / 100);
    }
    QJsonObject object{
        {QStringLiteral("wallMs"), QDateTime::currentMSecsSinceEpoch()},
        {QStringLiteral("started"), engine_->isStarted()},
        {QStringLiteral("shown"), static_cast<qint64>(period.shown)},
        {QStringLiteral("dropped"), static_cast<qint64>(period.dropped)},
        {QStringLiteral("frames"), period.frames},
        {QStringLiteral("onScreen"), period.onScreen},
        {QStringLiteral("mostOnScreen"), period.mostOnScreen},
        {QStringLiteral("intervalsMs"), intervals},
    };
    if (videoFrameCounter_) {
        const quint64 now = videoFrameCounter_();
        object.insert(QStringLiteral("videoFrames"), static_cast<qint64>(now - videoFramesBefore_));
        videoFramesBefore_ = now;
    }
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    file_.write(line);
    // Flushed line by line, so that a reader can follow the file while the program runs.
    file_.flush();
}
