/*
 * Keeps byte arrays in a hash keyed by path and serves them through the File interfaces. A
 * MemoryFile holds just a URL and a reference to its manager, so size, stamp, existence and
 * content are looked up afresh on each call and follow the latest put or remove. Opening hands the
 * entry's bytes to a sequential device that no longer depends on the hash. One mutex guards the
 * hash, the version counter and the last opening thread. The manager must outlive the files it
 * makes.
 */
#pragma once

// A second kind of file, kept in memory under "mem:" URLs, for proving that what reads files
// reads them through File and its manager alone. Its bytes come as a sequential device, the
// weakest a source may give; its stamp is an entity tag, as a server's would be.
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "files/File.h"
#include "files/FileManagerProtocol.h"
#include "files/FileManagers.h"
#include "files/URLFilterType.h"

namespace tovalu::test {

class MemoryFileManager;

// Reads front to back only: nothing may seek it.
class SequentialBuffer final : public QIODevice {
public:
    explicit SequentialBuffer(const QByteArray& bytes) : bytes_(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // QIODevice may already have pulled bytes into its own buffer, and at_ has moved past those.
    // With 10 bytes, 4 of them pulled and 1 consumed, this gives 6 + 3 = 9; without the base
    // class's share the count would be too low.
    qint64 bytesAvailable() const override { return bytes_.size() - at_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Clamps to what is left: with 10 bytes, at_ at 8 and room for 4, it copies 2. At the end
        // n is 0, so nothing is copied and 0 is returned.
        const qint64 n = std::min<qint64>(maxSize, bytes_.size() - at_);
        std::memcpy(data, bytes_.constData() + at_, static_cast<size_t>(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

class MemoryFile final : public File {
public:
    MemoryFile(MemoryFileManager& manager, const QUrl& url) : manager_(manager), url_(url) {}
    const QUrl& url() const override { return url_; }
    FileType type() const override { return FileType::file; }
    // Gives 0 for a missing file as well as for an empty one; exists() tells the two apart.
    qint64 fileSize() const override;
    FileManagerProtocol& fileManager() const override;
    Result<std::unique_ptr<QIODevice>> open() const override;
    std::optional<SourceStamp> stamp() const override;
    bool exists() const override;
    QUrl playAddress() const override { return QUrl(QStringLiteral("imem://") + url_.path()); }

private:
    MemoryFileManager& manager_;
    QUrl url_;
};

// Files by path, each with a tag that changes whenever its bytes do. Registered for "mem"
// while it lives.
class MemoryFileManager final : public FileManagerProtocol {
public:
    static constexpr int kMissing = 2;  // the error code of a file that is not there

    MemoryFileManager() { FileManagers::registerManager(QStringLiteral("mem"), *this); }
    // Unregisters by scheme name, not by object, so keep to one manager at a time.
    ~MemoryFileManager() override { FileManagers::unregisterManager(QStringLiteral("mem")); }

    // The text is parsed as a URL, while the hash is keyed by the plain path. Use paths that
    // parsing leaves unchanged: a "#" or "?" would end the path early and the lookup would miss.
    static QUrl url(const QString& path) { return QUrl(QStringLiteral("mem:") + path); }

    void put(const QString& path, const QByteArray& bytes) {
        std::lock_guard lock(mutex_);
        // The counter is shared by all paths and never goes back, so putting the same bytes again,
        // or putting a path after removing it, still gives a new tag. The quotes are part of the
        // tag: the first is "v1".
        files_[path] = Entry{bytes, QStringLiteral("\"v%1\"").arg(++version_)};
    }
    void remove(const QString& path) {
        std::lock_guard lock(mutex_);
        files_.remove(path);
    }
    // The thread that last opened one of the files.
    QThread* lastOpenedOn() const {
        std::lock_guard lock(mutex_);
        return lastOpenedOn_;
    }
    void opened() {
        std::lock_guard lock(mutex_);
        lastOpenedOn_ = QThread::currentThread();
    }

    // Returns copies, so the caller can use the bytes and the tag after the lock is released,
    // whatever happens to the entry then.
    std::optional<std::pair<QByteArray, QString>> entry(const QString& path) const {
        std::lock_guard lock(mutex_);
        const auto found = files_.find(path);
        if (found == files_.end()) return std::nullopt;
        return std::make_pair(found->bytes, found->tag);
    }

    FileRef fileWithUrl(const QUrl& url) override { return std::make_shared<const MemoryFile>(*this, url); }
    // Paths are gathered under the lock, but the completion runs after its release: the mutex is
    // not recursive, so a completion that asked the manager for anything would otherwise deadlock.
    void contentsOfFolder(const File& folder, const FilesCompletion& completion) override {
        FileList files;
        std::vector<QString> paths;
        {
            std::lock_guard lock(mutex_);
            for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
                // A plain text prefix, not a folder test, so files in nested folders match too.
                // companionFiles() relies on this to pass a partial file name as the folder.
                if (it.key().startsWith(folder.url().path())) paths.push_back(it.key());
            }
        }
        // QHash has no defined order; sorting makes the result repeatable.
        std::sort(paths.begin(), paths.end());
        for (const QString& path : paths) files.push_back(fileWithUrl(url(path)));
        completion(files);
    }
    void danmakuFiles(const File& folder, const FilesCompletion& completion) override {
        withSuffix(folder, QStringLiteral(".xml"), completion);
    }
    void subtitleFiles(const File& folder, const FilesCompletion& completion) override {
        withSuffix(folder, QStringLiteral(".ass"), completion);
    }
    // Whatever shares the media's name up to its extension.
    void companionFiles(const File& media, CompanionKind kind, const FilesCompletion& completion) override {
        const QString path = media.url().path();
        // The dot stays in the stem: "/a/ep1.mkv" gives "/a/ep1.", which matches "/a/ep1.xml" but
        // not "/a/ep10.xml".
        const QString stem = path.left(path.lastIndexOf(QLatin1Char('.')) + 1);
        const MemoryFile folder(*this, url(stem));
        if (kind == CompanionKind::danmaku) {
            danmakuFiles(folder, completion);
        } else {
            subtitleFiles(folder, completion);
        }
    }
    void pickFiles(const std::optional<FileRef>&, QWidget*, URLFilterType, bool,
                   const FilesCompletion&) override {}

private:
    struct Entry {
        QByteArray bytes;
        QString tag;
    };
    void withSuffix(const File& folder, const QString& suffix, const FilesCompletion& completion) {
        // Capturing by reference works because contentsOfFolder() calls its completion before it
        // returns; were it to answer later, suffix and completion could be gone.
        contentsOfFolder(folder, [&](const Result<FileList>& all) {
            FileList kept;
            for (const FileRef& file : all.value()) {
                if (file->url().path().endsWith(suffix)) kept.push_back(file);
            }
            completion(kept);
        });
    }

    mutable std::mutex mutex_;
    QHash<QString, Entry> files_;
    int version_ = 0;
    QThread* lastOpenedOn_ = nullptr;
};

inline qint64 MemoryFile::fileSize() const {
    const auto found = manager_.entry(url_.path());
    return found ? found->first.size() : 0;
}

inline FileManagerProtocol& MemoryFile::fileManager() const {
    return manager_;
}

inline Result<std::unique_ptr<QIODevice>> MemoryFile::open() const {
    // Recorded before the lookup, so an attempt to open a missing file counts as well.
    manager_.opened();
    const auto found = manager_.entry(url_.path());
    if (!found) {
        return Error(QStringLiteral("MemoryFile"), MemoryFileManager::kMissing,
                     QStringLiteral("no such file in memory: ") + url_.toString());
    }
    return std::unique_ptr<QIODevice>(std::make_unique<SequentialBuffer>(found->first));
}

inline std::optional<SourceStamp> MemoryFile::stamp() const {
    const auto found = manager_.entry(url_.path());
    if (!found) return std::nullopt;
    // Size and tag come from one lookup, so they describe the same version of the file.
    return SourceStamp{found->first.size(), 0, found->second};
}

inline bool MemoryFile::exists() const {
    return manager_.entry(url_.path()).has_value();
}

}  // namespace tovalu::test
