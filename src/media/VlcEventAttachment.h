#pragma once

#include <vlc/vlc.h>

// An event callback attached for as long as this object lives. Detaching waits for a
// callback that is running, so the receiver may go right after.
class VlcEventAttachment {
public:
    VlcEventAttachment(libvlc_event_manager_t* manager, libvlc_event_type_t type, libvlc_callback_t callback,
                       void* data)
        : manager_(manager), type_(type), callback_(callback), data_(data) {
        attached_ = manager_ && libvlc_event_attach(manager_, type_, callback_, data_) == 0;
    }
    ~VlcEventAttachment() {
        if (attached_) libvlc_event_detach(manager_, type_, callback_, data_);
    }
    VlcEventAttachment(const VlcEventAttachment&) = delete;
    VlcEventAttachment& operator=(const VlcEventAttachment&) = delete;

private:
    libvlc_event_manager_t* manager_;
    libvlc_event_type_t type_;
    libvlc_callback_t callback_;
    void* data_;
    bool attached_ = false;
};
