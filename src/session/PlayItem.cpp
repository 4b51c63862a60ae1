#include "session/PlayItem.h"
