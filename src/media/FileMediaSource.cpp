/*
 * Lets libVLC play a File through four callbacks over a QIODevice. makeMedia passes this object as
 * the opaque pointer; open uses it to get a device, which then serves as the reader for read and
 * seek until close deletes it. The source itself keeps just the file, so the reading position
 * lives in the device.
 */
#include "media/FileMediaSource.h"

#include <QIODevice>
#include <limits>

#include "support/LogCategories.h"

FileMediaSource::FileMediaSource(FileRef file) : file_(std::move(file)) {}

libvlc_media_t* FileMediaSource::makeMedia(libvlc_instance_t* instance) {
    return libvlc_media_new_callbacks(instance, &FileMediaSource::open, &FileMediaSource::read,
                                      &FileMediaSource::seek, &FileMediaSource::close, this);
}

int FileMediaSource::open(void* opaque, void** reader, uint64_t* size) {
    auto* source = static_cast<FileMediaSource*>(opaque);
    Result<std::unique_ptr<QIODevice>> device = source->file_->open();
    if (!device) {
        // The address and reason as the user reads them: never a password.
        qCWarning(lcMedia, "cannot read %s for playing: %s",
                  qUtf8Printable(source->file_->url().toDisplayString(QUrl::RemovePassword)),
                  qUtf8Printable(device.error().description()));
        *reader = nullptr;
        return -1;
    }
    // Ownership passes to libVLC's reader pointer until close. A sequential device has no known
    // size, which libVLC is told by the largest uint64_t.
    QIODevice* opened = device.value().release();
    *size = opened->isSequential() ? std::numeric_limits<uint64_t>::max() : uint64_t(opened->size());
    *reader = opened;
    return 0;
}

ssize_t FileMediaSource::read(void* reader, unsigned char* buffer, size_t length) {
    auto* device = static_cast<QIODevice*>(reader);
    const qint64 got = device->read(reinterpret_cast<char*>(buffer), qint64(length));
    if (got < 0) {
        qCWarning(lcMedia, "reading for playing failed: %s", qUtf8Printable(device->errorString()));
    }
    // To libVLC, 0 means the end of the media and -1 a failed read.
    return ssize_t(got);
}

int FileMediaSource::seek(void* reader, uint64_t offset) {
    auto* device = static_cast<QIODevice*>(reader);
    // A sequential device cannot jump, so the request is refused without trying it.
    return !device->isSequential() && device->seek(qint64(offset)) ? 0 : -1;
}

void FileMediaSource::close(void* reader) {
    delete static_cast<QIODevice*>(reader);
}
