#pragma once

#include <QLoggingCategory>

// The program's diagnostic categories, one per subsystem. Their debug lines stay silent
// unless asked for (QT_LOGGING_RULES="tovalu.*.debug=true", or one category by name);
// warnings and worse always show.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcDanmaku)
Q_DECLARE_LOGGING_CATEGORY(lcFiles)
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcSession)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
