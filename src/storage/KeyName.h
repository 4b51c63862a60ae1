#pragma once

#include <QString>
#include <optional>
#include <vector>

// The names of the settings, as the store and tovalu-prefs know them.
enum class KeyName {
    fastMatch,
    subtitleSafeArea,
    danmakuCacheDay,
    danmakuFontSize,
    danmakuSpeed,
    danmakuAlpha,
    danmakuStoreProportion,
    showHomePageTips,
    playerSpeed,
    playerMode,
    checkUpdate,
    sendDanmakuType,
    sendDanmakuColor,
    showDanmaku,
    autoLoadCustomDanmaku,
    danmakuOffsetTime,
    smbLoginInfo,
    webDavLoginInfo,
    ftpLoginInfo,
    subtitleLoadOrder,
    danmakuDensity,
    host,
    lastUpdateVersion,
    danmakuBlockList,
    danmakuShowScroll,
    danmakuShowTop,
    danmakuShowBottom,
    danmakuShowColored,
    danmakuMergeDuplicates,
    playerVolume,
    danmakuWaitBeforePlay,
    libraryFolders,
    danmakuAvoidSubtitles,
    screenshotFolder,
    danmakuDensityCurve,
    shortcuts,
    decoderThreads,
};

QString rawValue(KeyName key);
std::optional<KeyName> keyNameFromString(const QString& raw);
// The key the value is stored under ("danmakuDensity_v2" for danmakuDensity).
QString persistedKey(KeyName key);
const std::vector<KeyName>& allKeyNames();
