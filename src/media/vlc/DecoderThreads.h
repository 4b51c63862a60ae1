/* How many frame threads the player's video decoder gets. libVLC gives every H.264 decoder up
 * to 6 and every HEVC decoder up to 10, whatever the picture; each thread costs two more
 * decoded pictures kept ahead of the screen (3 MB each at 1080p, 6 MB in 10 bits), which the
 * decoder fills as soon as it has them. Two threads decode a 1080p stream several times faster
 * than it plays (one alone does HEVC 10-bit at about 95 frames a second on a desktop core), so
 * the common release gets two; anything bigger, faster, or not named before decoding keeps
 * libVLC's own choice. Plain C: the libVLC module that applies it includes it too. */
#ifndef TOVALU_DECODER_THREADS_H
#define TOVALU_DECODER_THREADS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The most a user may ask for: libVLC allows no more for H.264. */
#define TOVALU_MAX_DECODER_THREADS 16

/* The frame threads for a video of width x height at rate_num / rate_den frames a second (0 for
 * what the container does not say), on a machine of `cores`, when the user asked for `wanted`
 * (0: the player's choice). 0 means libVLC's own choice. */
static inline int tovalu_decoder_threads(int wanted, unsigned width, unsigned height, unsigned rate_num,
                                         unsigned rate_den, unsigned cores)
{
    if (wanted > 0)
        return wanted < TOVALU_MAX_DECODER_THREADS ? wanted : TOVALU_MAX_DECODER_THREADS;
    if (cores < 2 || width == 0 || height == 0 || rate_num == 0 || rate_den == 0)
        return 0;
    /* 1920x1080 in either orientation, its decoder padding (1088 lines) included. */
    if ((unsigned long long)width * height > 1920ULL * 1088)
        return 0;
    /* Up to 30 frames a second, 29.97 and 30000/1001 included. */
    if ((unsigned long long)rate_num > 30ULL * rate_den)
        return 0;
    return 2;
}

#ifdef __cplusplus
}
#endif

#endif
