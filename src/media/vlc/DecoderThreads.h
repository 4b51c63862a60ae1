/* How many frame threads the player's video decoder gets. libVLC gives every H.264 decoder up
 * to 6 and every HEVC decoder up to 10, whatever the picture; each thread costs two more
 * decoded pictures kept ahead of the screen (3 MB each at 1080p, 6 MB in 10 bits), which the
 * decoder fills as soon as it has them, and threads that wait on each other cost CPU besides.
 * libVLC decodes a second or so ahead of the screen, so what a stream needs is throughput, not
 * a quick frame: one desktop core decodes 1080p H.264 (8 or 10 bits) at about 180 frames a
 * second and HEVC 10-bit at about 100. So 1080p at up to 30 fps gets one thread for H.264 and
 * two for other codecs; anything bigger, faster, or not named before decoding keeps libVLC's
 * own choice. Plain C: the libVLC module that applies it includes it too. */
#ifndef TOVALU_DECODER_THREADS_H
#define TOVALU_DECODER_THREADS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The most a user may ask for: libVLC allows no more for H.264. */
#define TOVALU_MAX_DECODER_THREADS 16

/* The frame threads for a video of width x height at rate_num / rate_den frames a second (0 for
 * what the container does not say), in H.264 or another codec, on a machine of `cores`, when the
 * user asked for `wanted` (0: the player's choice). 0 means libVLC's own choice. */
static inline int tovalu_decoder_threads(int wanted, int h264, unsigned width, unsigned height, unsigned rate_num,
                                         unsigned rate_den, unsigned cores)
{
    if (wanted > 0)
        return wanted < TOVALU_MAX_DECODER_THREADS ? wanted : TOVALU_MAX_DECODER_THREADS;
    if (width == 0 || height == 0 || rate_num == 0 || rate_den == 0)
        return 0;
    /* 1920x1080 in either orientation, its decoder padding (1088 lines) included. */
    if ((unsigned long long)width * height > 1920ULL * 1088)
        return 0;
    /* Up to 30 frames a second, 29.97 and 30000/1001 included. */
    if ((unsigned long long)rate_num > 30ULL * rate_den)
        return 0;
    if (h264)
        return 1;
    /* On one core libVLC gives one thread itself. */
    return cores < 2 ? 0 : 2;
}

#ifdef __cplusplus
}
#endif

#endif
