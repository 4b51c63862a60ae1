/*
 * Keeps one process-wide logger and one observer behind a single mutex. Each logged line opens the
 * rotating file if that has not been tried yet, is written under the lock, and then goes to the
 * observer outside it. Closing is final for the file: later lines reach the observer only.
 */
#include "support/OmkLog.h"

#include <QDir>
#include <QStandardPaths>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    bool opened = false;  // opening is tried once; a failure leaves logging off
    bool closed = false;
    std::function<void(const OmkLogLine&)> observer;
};

LogState& state() {
    static LogState s;
    return s;
}

// In bytes (2,097,152). spdlog keeps the current file plus up to three rotated ones, so the log
// takes about 8 MiB at most.
constexpr std::size_t kMaxFileSize = 2 * 1024 * 1024;
constexpr std::size_t kMaxFiles = 3;

// Opens the file logger on first use. Any failure (unwritable folder…) leaves it off:
// the program never stops or throws because of its log.
spdlog::logger* loggerLocked(LogState& s) {
    if (s.closed) {
        return nullptr;
    }
    if (!s.opened) {
        // Set before the attempt, so that a throw below is not followed by a new try on each later
        // line.
        s.opened = true;
        try {
            const QString path = OmkLogHelper::logFilePath();
            QDir().mkpath(QFileInfo(path).absolutePath());
            auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.toStdString(), kMaxFileSize,
                                                                               kMaxFiles);
            s.logger = std::make_shared<spdlog::logger>("omk", sink);
            s.logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %v");
            s.logger->set_level(spdlog::level::info);
            // logInfo writes at info level, below this threshold, so its lines force no flush;
            // flush() and close() do.
            s.logger->flush_on(spdlog::level::err);
        } catch (...) {
            s.logger.reset();
        }
    }
    return s.logger.get();
}

}  // namespace

void Omk::logInfo(const QString& module, const QString& message, const QString& fileName, int line,
                  const QString& funcName) {
    LogState& s = state();
    std::function<void(const OmkLogLine&)> observer;
    {
        std::lock_guard lock(s.mutex);
        // Copied under the lock but called after its release: an observer that logs or calls
        // setObserver itself would otherwise deadlock on this non-recursive mutex.
        observer = s.observer;
        if (spdlog::logger* logger = loggerLocked(s)) {
            try {
                logger->info("[{}] {} ({}:{} {})", module.toStdString(), message.toStdString(),
                             fileName.toStdString(), line, funcName.toStdString());
            } catch (...) {
            }
        }
    }
    if (observer) {
        observer(OmkLogLine{module, message, fileName, line, funcName});
    }
}

void OmkLogHelper::flush() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.logger) {
        try {
            s.logger->flush();
        } catch (...) {
        }
    }
}

void OmkLogHelper::close() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.logger) {
        try {
            s.logger->flush();
        } catch (...) {
        }
        s.logger.reset();
    }
    // Set even when no file was opened, so that a later line cannot open one.
    s.closed = true;
}

QString OmkLogHelper::logFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/logs/tovalu.log";
}

void OmkLogHelper::setObserver(std::function<void(const OmkLogLine&)> observer) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.observer = std::move(observer);
}
