#pragma once

#include <functional>

#include "files/File.h"
#include "files/FileManagerProtocol.h"
#include "media/ExternalSubtitle.h"
#include "support/Result.h"

using ExternalSubtitleCompletion = std::function<void(const Result<ExternalSubtitle>&)>;

// Subtitle files beside a video, and "downloading" one: a copy in the caches folder that
// the engine then loads. Everything is local; both operations call their completion
// before they return.
class SubtitleManager {
public:
    static SubtitleManager& shared();

    // The subtitle files in the media's folder whose names contain the media's name
    // without its extension, in listing order.
    void findCustomSubtitleWithMedia(const File& media, const FilesCompletion& completion);
    // Copies the file into the caches folder under the MD5 of its URL and gives a subtitle
    // named after the source that points at the copy. An existing copy is used as it is
    // while the source keeps the size and modification time it had when copied (or is
    // gone); otherwise it is made again. A special file (FIFO, socket, device) is refused,
    // never waited on. It reads the disk: call it off the GUI thread.
    void downCustomSubtitle(const File& file, const ExternalSubtitleCompletion& completion);
};
