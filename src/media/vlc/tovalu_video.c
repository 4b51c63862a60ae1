/* libVLC's video output for the player's own surface: the decoder's pictures are handed to the
 * frame sink as they are, held until it lets go of them. libVLC's own memory output copies
 * every picture into a buffer of the application's first (a picture's worth of memory moved
 * per frame, and a second set of buffers); this one hands over the decoder's buffer itself. It
 * opens only for a player that points it at its hand-off (see PictureHandOff.h), and otherwise
 * leaves the choice to the next output named. */
#include <stdlib.h>
#include <string.h>

/* First: the other headers of libVLC's build on it. */
#include <vlc_common.h>

#include <vlc_codec.h>
#include <vlc_picture_pool.h>
#include <vlc_plugin.h>
#include <vlc_vout_display.h>

#include "DecoderThreads.h"
#include "PictureHandOff.h"

static int Open(vlc_object_t *);
static void Close(vlc_object_t *);
static int ChooseDecoderThreads(vlc_object_t *);

vlc_module_begin()
    set_shortname("Tovalu video")
    set_description("Pictures handed to the Tovalu player's surface")
    set_category(CAT_VIDEO)
    set_subcategory(SUBCAT_VIDEO_VOUT)
    set_capability("vout display", 0)
    set_callbacks(Open, Close)
    add_shortcut(TOVALU_VIDEO_OUTPUT)
    /* Tried before every other video decoder of the player, it decodes nothing: it sets the
     * decoder's thread count from the stream the demuxer named, and leaves the decoding to the
     * next (libavcodec reads the count from the same decoder object as it opens). */
    add_submodule()
    set_shortname("Tovalu decoder threads")
    set_description("Decoder threads chosen for the Tovalu player's video")
    set_capability("video decoder", 1000)
    set_callbacks(ChooseDecoderThreads, NULL)
vlc_module_end()

/* Pictures the sink may hold beyond what libVLC counts for itself. libVLC reserves the last
 * picture displayed (the sink's newest, waiting for the screen) and one for the display (the
 * one on screen); beyond those the screen holds the picture it is letting go of while it takes
 * the newest. Every picture more is one the decoder fills ahead of time and keeps resident. */
#define HELD_BY_SINK 1

struct vout_display_sys_t {
    const struct tovalu_hand_off *hand_off;
    picture_pool_t *pool;
};

static picture_pool_t *Pool(vout_display_t *vd, unsigned count)
{
    vout_display_sys_t *sys = vd->sys;
    /* As many as libVLC asks for, so that the decoder writes into these pictures directly. */
    if (sys->pool == NULL)
        sys->pool = picture_pool_NewFromFormat(&vd->fmt, count + HELD_BY_SINK);
    return sys->pool;
}

static void Display(vout_display_t *vd, picture_t *picture, subpicture_t *subpicture)
{
    vout_display_sys_t *sys = vd->sys;
    const unsigned char *planes[3] = {NULL, NULL, NULL};
    int pitches[3] = {0, 0, 0};
    for (int plane = 0; plane < 3 && plane < picture->i_planes; plane++) {
        planes[plane] = picture->p[plane].p_pixels;
        pitches[plane] = picture->p[plane].i_pitch;
    }
    const video_format_t *format = &picture->format;
    /* The sink's reference; libVLC's own is given back below, as every output gives it. */
    picture_Hold(picture);
    sys->hand_off->show(sys->hand_off->opaque, picture, planes, pitches,
                        (int)format->i_x_offset, (int)format->i_y_offset,
                        (int)format->i_visible_width, (int)format->i_visible_height);
    picture_Release(picture);
    VLC_UNUSED(subpicture);
}

static int Control(vout_display_t *vd, int query, va_list args)
{
    VLC_UNUSED(vd);
    VLC_UNUSED(query);
    VLC_UNUSED(args);
    return VLC_EGENERIC;
}

static int ChooseDecoderThreads(vlc_object_t *object)
{
    decoder_t *decoder = (decoder_t *)object;
    const struct tovalu_hand_off *hand_off = var_InheritAddress(decoder, TOVALU_HAND_OFF_VARIABLE);
    if (hand_off == NULL || decoder->fmt_in.i_cat != VIDEO_ES)
        return VLC_EGENERIC;
    const video_format_t *video = &decoder->fmt_in.video;
    unsigned width = video->i_visible_width ? video->i_visible_width : video->i_width;
    unsigned height = video->i_visible_height ? video->i_visible_height : video->i_height;
    int wanted = hand_off->decoder_threads != NULL ? hand_off->decoder_threads(hand_off->opaque) : 0;
    int threads = tovalu_decoder_threads(wanted, decoder->fmt_in.i_codec == VLC_CODEC_H264, width, height,
                                         video->i_frame_rate, video->i_frame_rate_base, vlc_GetCPUCount());
    if (threads > 0) {
        if (var_Type(decoder, "avcodec-threads") == 0)
            var_Create(decoder, "avcodec-threads", VLC_VAR_INTEGER);
        var_SetInteger(decoder, "avcodec-threads", threads);
        msg_Dbg(decoder, "%d decoder threads for %ux%u at %u/%u", threads, width, height, video->i_frame_rate,
                video->i_frame_rate_base);
    }
    return VLC_EGENERIC;
}

static int Open(vlc_object_t *object)
{
    vout_display_t *vd = (vout_display_t *)object;
    const struct tovalu_hand_off *hand_off = var_InheritAddress(vd, TOVALU_HAND_OFF_VARIABLE);
    if (hand_off == NULL)
        return VLC_EGENERIC;

    vout_display_sys_t *sys = malloc(sizeof(*sys));
    if (unlikely(sys == NULL))
        return VLC_ENOMEM;
    sys->hand_off = hand_off;
    sys->pool = NULL;

    /* The decoder's own 4:2:0 pictures, in 8 or 10 bits; libVLC converts anything else (and
     * turns rotated pictures upright) before they come here. */
    video_format_t format;
    video_format_ApplyRotation(&format, &vd->fmt);
    if (format.i_chroma != VLC_CODEC_I420 && format.i_chroma != VLC_CODEC_I420_10L)
        format.i_chroma = VLC_CODEC_I420;
    format.i_rmask = format.i_gmask = format.i_bmask = 0;

    char chroma[5];
    memcpy(chroma, &format.i_chroma, 4);
    chroma[4] = '\0';
    int matrix = TOVALU_COLOURS_UNKNOWN;
    switch (format.space) {
    case COLOR_SPACE_BT601:
        matrix = TOVALU_COLOURS_BT601;
        break;
    case COLOR_SPACE_BT709:
        matrix = TOVALU_COLOURS_BT709;
        break;
    case COLOR_SPACE_BT2020:
        matrix = TOVALU_COLOURS_BT2020;
        break;
    default:
        break;
    }
    hand_off->start(hand_off->opaque, chroma, format.i_sar_num, format.i_sar_den, matrix,
                    format.b_color_range_full ? 1 : 0);

    vd->sys = sys;
    vd->fmt = format;
    vd->pool = Pool;
    vd->prepare = NULL;
    vd->display = Display;
    vd->control = Control;
    vout_display_SendEventDisplaySize(vd, format.i_visible_width, format.i_visible_height);
    vout_display_DeleteWindow(vd, NULL);
    return VLC_SUCCESS;
}

static void Close(vlc_object_t *object)
{
    vout_display_t *vd = (vout_display_t *)object;
    vout_display_sys_t *sys = vd->sys;
    sys->hand_off->stop(sys->hand_off->opaque);
    /* Pictures the sink still holds keep the pool alive until it lets go of them. */
    if (sys->pool != NULL)
        picture_pool_Release(sys->pool);
    free(sys);
}
