/*
 * Translates between KeyName values and their texts through a single table, which rawValue and
 * keyNameFromString scan in opposite directions and allKeyNames copies out in table order.
 * persistedKey builds on rawValue and differs from it for one setting, so code that reads or
 * writes a stored value needs persistedKey. The table is written by hand: a new enumerator is
 * unknown to these functions until it has a row here.
 */
#include "storage/KeyName.h"

namespace {

struct KeyNameEntry {
    KeyName key;
    // Points at a string literal, so it stays valid for the whole run; both lookups read it as
    // Latin-1.
    const char* raw;
};

// In declaration order.
constexpr KeyNameEntry kKeyNames[] = {
    {KeyName::fastMatch, "fastMatch"},
    {KeyName::subtitleSafeArea, "subtitleSafeArea"},
    {KeyName::danmakuCacheDay, "danmakuCacheDay"},
    {KeyName::danmakuFontSize, "danmakuFontSize"},
    {KeyName::danmakuSpeed, "danmakuSpeed"},
    {KeyName::danmakuAlpha, "danmakuAlpha"},
    {KeyName::danmakuStoreProportion, "danmakuStoreProportion"},
    {KeyName::showHomePageTips, "showHomePageTips"},
    {KeyName::playerSpeed, "playerSpeed"},
    {KeyName::playerMode, "playerMode"},
    {KeyName::checkUpdate, "checkUpdate"},
    {KeyName::sendDanmakuType, "sendDanmakuType"},
    {KeyName::sendDanmakuColor, "sendDanmakuColor"},
    {KeyName::showDanmaku, "showDanmaku"},
    {KeyName::autoLoadCustomDanmaku, "autoLoadCustomDanmaku"},
    {KeyName::danmakuOffsetTime, "danmakuOffsetTime"},
    {KeyName::smbLoginInfo, "smbLoginInfo"},
    {KeyName::webDavLoginInfo, "webDavLoginInfo"},
    {KeyName::ftpLoginInfo, "ftpLoginInfo"},
    {KeyName::subtitleLoadOrder, "subtitleLoadOrder"},
    {KeyName::danmakuDensity, "danmakuDensity"},
    {KeyName::host, "host"},
    {KeyName::lastUpdateVersion, "lastUpdateVersion"},
    {KeyName::danmakuBlockList, "danmakuBlockList"},
    {KeyName::danmakuShowScroll, "danmakuShowScroll"},
    {KeyName::danmakuShowTop, "danmakuShowTop"},
    {KeyName::danmakuShowBottom, "danmakuShowBottom"},
    {KeyName::danmakuShowColored, "danmakuShowColored"},
    {KeyName::danmakuMergeDuplicates, "danmakuMergeDuplicates"},
    {KeyName::playerVolume, "playerVolume"},
    {KeyName::danmakuWaitBeforePlay, "danmakuWaitBeforePlay"},
    {KeyName::libraryFolders, "libraryFolders"},
    {KeyName::danmakuAvoidSubtitles, "danmakuAvoidSubtitles"},
    {KeyName::screenshotFolder, "screenshotFolder"},
    {KeyName::danmakuDensityCurve, "danmakuDensityCurve"},
    {KeyName::shortcuts, "shortcuts"},
    {KeyName::decoderThreads, "decoderThreads"},
};

}  // namespace

QString rawValue(KeyName key) {
    for (const KeyNameEntry& entry : kKeyNames) {
        if (entry.key == key) {
            return QString::fromLatin1(entry.raw);
        }
    }
    // Reached for an enumerator without a row: the null text also passes through persistedKey
    // unchanged.
    return {};
}

// The match is exact and case-sensitive: "host" gives KeyName::host, "Host" gives none.
// "danmakuDensity_v2" gives none too, so a text from persistedKey does not always convert back.
std::optional<KeyName> keyNameFromString(const QString& raw) {
    for (const KeyNameEntry& entry : kKeyNames) {
        if (raw == QLatin1String(entry.raw)) {
            return entry.key;
        }
    }
    return std::nullopt;
}

QString persistedKey(KeyName key) {
    // The density scale changed once; values kept under the old key mean something else.
    if (key == KeyName::danmakuDensity) {
        return QStringLiteral("danmakuDensity_v2");
    }
    return rawValue(key);
}

const std::vector<KeyName>& allKeyNames() {
    // Built on the first call and kept until exit, so callers may hold on to the reference.
    static const std::vector<KeyName> all = [] {
        std::vector<KeyName> keys;
        for (const KeyNameEntry& entry : kKeyNames) {
            keys.push_back(entry.key);
        }
        return keys;
    }();
    return all;
}
