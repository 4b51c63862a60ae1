/* What the player's own libVLC video output and the frame sink say to each other. The output
 * hands over the pictures the decoder wrote, held rather than copied; the sink lets go of each
 * when the screen no longer needs it. Plain C: the output is a libVLC module. */
#ifndef TOVALU_PICTURE_HAND_OFF_H
#define TOVALU_PICTURE_HAND_OFF_H

#ifdef __cplusplus
extern "C" {
#endif

/* The name of the module, and of the player's variable that points at its tovalu_hand_off. */
#define TOVALU_VIDEO_OUTPUT "tovalu_video"
#define TOVALU_HAND_OFF_VARIABLE "tovalu-picture-hand-off"

enum { TOVALU_COLOURS_UNKNOWN, TOVALU_COLOURS_BT601, TOVALU_COLOURS_BT709, TOVALU_COLOURS_BT2020 };

struct tovalu_hand_off {
    void *opaque;
    /* The output starts with pictures of that chroma ("I420" or "I0AL"), pixel aspect
     * (sar_num / sar_den; 0 when unknown) and colours as the stream names them: the matrix
     * (TOVALU_COLOURS_*) and whether samples take the full range rather than 16-235. */
    void (*start)(void *opaque, const char *chroma, unsigned sar_num, unsigned sar_den, int matrix,
                  int full_range);
    /* A picture to show. The callee owns one reference to it, `handle`, and gives it back
     * through tovalu_release_picture(handle), from any thread and at any time, even after
     * stop() and after libVLC has gone. The visible picture is the area x, y, width, height
     * of the planes. */
    void (*show)(void *opaque, void *handle, const unsigned char *const planes[3], const int pitches[3],
                 int x, int y, int width, int height);
    /* The output stops; no picture comes until the next start. */
    void (*stop)(void *opaque);
    /* The frame threads the user asked the player's video decoder to use, read as each decoder
     * opens (see DecoderThreads.h); 0 for the player's own choice. */
    int (*decoder_threads)(void *opaque);
};

struct libvlc_media_player_t;
/* Points the player at the hand-off and names the player's own output before libVLC's memory
 * output (which the player's video callbacks set up). 0 on success. */
int tovalu_attach_hand_off(struct libvlc_media_player_t *player, const struct tovalu_hand_off *hand_off);
/* Gives a picture's reference back. This lives on the player's side, in code that stays loaded
 * while the program runs: libVLC may unload its modules, the output with them, before the
 * screen lets go of its last picture. */
void tovalu_release_picture(void *handle);

#ifdef __cplusplus
}
#endif

#endif
