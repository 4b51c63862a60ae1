#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

// What follows the end of an item.
enum class PlayerMode : int {
    notRepeat = 0,
    repeatCurrentItem = 1,
    repeatAllItem = 2,
};

int rawValue(PlayerMode mode);
std::optional<PlayerMode> playerModeFromRaw(qint64 raw);
QString title(PlayerMode mode);  // localised
const std::vector<PlayerMode>& allPlayerModes();
