#include "support/LogCategories.h"

// Info as the lowest level shown by default: debug is off until a rule turns it on.
Q_LOGGING_CATEGORY(lcApp, "tovalu.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDanmaku, "tovalu.danmaku", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiles, "tovalu.files", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMedia, "tovalu.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "tovalu.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayer, "tovalu.player", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSession, "tovalu.session", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "tovalu.storage", QtInfoMsg)
