/* The player side of the hand-off: libVLC 3's player is one of its objects, whose variables
 * its video output inherits. */
#include <vlc_common.h>
#include <vlc_picture.h>
#include <vlc_variables.h>

#include "PictureHandOff.h"

int tovalu_attach_hand_off(struct libvlc_media_player_t *player, const struct tovalu_hand_off *hand_off)
{
    vlc_object_t *object = (vlc_object_t *)player;
    if (var_Create(object, TOVALU_HAND_OFF_VARIABLE, VLC_VAR_ADDRESS) != VLC_SUCCESS)
        return -1;
    var_SetAddress(object, TOVALU_HAND_OFF_VARIABLE, (void *)hand_off);
    var_SetString(object, "vout", TOVALU_VIDEO_OUTPUT ",vmem");
    return 0;
}

void tovalu_release_picture(void *handle)
{
    picture_Release((picture_t *)handle);
}
