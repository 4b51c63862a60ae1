#include "player/PlayItem.h"
