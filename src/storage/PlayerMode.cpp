/*
 * Maps player modes to the integers kept in the store and to their titles, and maps a stored
 * integer back. An unknown integer gives nothing, so the caller picks the fallback: 2 is
 * repeatAllItem, 3 or -1 is absent.
 */
#include "storage/PlayerMode.h"

#include <QCoreApplication>

int rawValue(PlayerMode mode) {
    return static_cast<int>(mode);
}

std::optional<PlayerMode> playerModeFromRaw(qint64 raw) {
    switch (raw) {
        case 0:
            return PlayerMode::notRepeat;
        case 1:
            return PlayerMode::repeatCurrentItem;
        case 2:
            return PlayerMode::repeatAllItem;
        default:
            return std::nullopt;
    }
}

QString title(PlayerMode mode) {
    switch (mode) {
        case PlayerMode::notRepeat:
            return QCoreApplication::translate("PlayerMode", "自动播放（不循环）");
        case PlayerMode::repeatCurrentItem:
            return QCoreApplication::translate("PlayerMode", "视频洗脑循环");
        case PlayerMode::repeatAllItem:
            return QCoreApplication::translate("PlayerMode", "重复整个列表");
    }
    // Reached when the value matches no enumerator, as a cast from an unchecked integer could; the
    // title is then empty.
    return {};
}

const std::vector<PlayerMode>& allPlayerModes() {
    static const std::vector<PlayerMode> all = {PlayerMode::notRepeat, PlayerMode::repeatCurrentItem,
                                                PlayerMode::repeatAllItem};
    return all;
}
