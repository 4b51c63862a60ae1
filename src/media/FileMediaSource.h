#pragma once

#include <vlc/vlc.h>

#include "files/File.h"

// A File libVLC plays by reading its bytes through File::open(), for a source whose files
// libVLC cannot open by address (a share that needs our login; see File::playAddress). The
// reads come on libVLC's input thread and block it while the source fetches, which is what
// libVLC expects of its own network accesses; a read that fails ends the media with
// libVLC's error state. Must outlive every media made from it and the player holding one:
// VlcHandles keeps it until the media it made is replaced.
class FileMediaSource {
public:
    explicit FileMediaSource(FileRef file);
    FileMediaSource(const FileMediaSource&) = delete;
    FileMediaSource& operator=(const FileMediaSource&) = delete;

    // A new media reading this source; the caller owns it.
    libvlc_media_t* makeMedia(libvlc_instance_t* instance);

private:
    static int open(void* opaque, void** reader, uint64_t* size);
    static ssize_t read(void* reader, unsigned char* buffer, size_t length);
    static int seek(void* reader, uint64_t offset);
    static void close(void* reader);

    FileRef file_;
};
