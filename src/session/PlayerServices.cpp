/*
 * Binds references to the managers' own shared instances. No manager is copied, so a copy of the
 * struct works on the same objects.
 */
#include "session/PlayerServices.h"

#include "danmaku/DanmakuManager.h"
#include "media/SubtitleManager.h"
#include "network/NetworkManager.h"
#include "storage/HistoryManager.h"
#include "storage/MatchChoices.h"
#include "storage/Preferences.h"

PlayerServices PlayerServices::shared() {
    return {Preferences::shared(),     NetworkManager::shared(), DanmakuManager::shared(),
            SubtitleManager::shared(), HistoryManager::shared(), MatchChoices::shared()};
}
