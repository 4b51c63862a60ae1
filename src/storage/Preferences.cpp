/*
 * Gives the player's settings typed values on top of the key-value store, checking what was stored
 * and falling back to defaults. A read first lets the store notice other writers, then uses the
 * value kept in memory, and only without one asks the store and checks the answer. A write goes to
 * the store, whose announcement drops the kept value and emits changed for its key. That works
 * through kept_, the list the constructor fills with a way to forget and to reread each value.
 * Lists are stored as JSON arrays of strings and share one decoder.
 */
#include "storage/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutex>
#include <QUrl>
#include <cmath>
#include <type_traits>

#include "storage/DebugLine.h"

namespace {

// Getters and setters use these names, while storeWrote and the rereads go by persistedKey. The
// two must agree for a key, or a write would leave the old value kept in memory.
const QString kPlayerModeKey = QStringLiteral("playerMode");
const QString kSubtitleLoadOrderKey = QStringLiteral("subtitleLoadOrder");
const QString kDanmakuBlockListKey = QStringLiteral("danmakuBlockList");
const QString kLibraryFoldersKey = QStringLiteral("libraryFolders");

struct RangeEntry {
    KeyName key;
    PreferenceRange range;
};

// The ranges of the settings panels' sliders and steppers (and, for the cache days, of the
// dialog), and of the volume the player keeps.
constexpr RangeEntry kRanges[] = {
    {KeyName::danmakuCacheDay, {0, 36500, true}},  // 0: no caching; at most a hundred years
    {KeyName::danmakuFontSize, {10, 40, false}},
    {KeyName::danmakuSpeed, {1, 3, false}},
    {KeyName::danmakuAlpha, {0, 1, false}},
    {KeyName::danmakuStoreProportion, {25, 100, true}},
    {KeyName::playerSpeed, {0.5, 3, false}},
    {KeyName::danmakuOffsetTime, {-500, 500, true}},
    {KeyName::danmakuDensity, {1, 10, false}},
    {KeyName::playerVolume, {0, static_cast<double>(Preferences::kMaxVolume), true}},
    {KeyName::decoderThreads, {0, 16, true}},  // 0: chosen by the stream; libVLC takes no more
};

// Said once for each key and stored value, not on every read of it.
void reportStoredProblem(KeyName key, const QString& stored, const QString& problem) {
    // Shared by all callers, hence the mutex. Only the last reported value of a key is remembered:
    // 50, then 60, then 50 again gives three lines, while 50 read twice gives one.
    static QMutex mutex;
    static QHash<QString, QString> reported;
    const QString name = rawValue(key);
    {
        const QMutexLocker lock(&mutex);
        const auto it = reported.constFind(name);
        if (it != reported.constEnd() && *it == stored) {
            return;
        }
        reported.insert(name, stored);
    }
    writeDebugLine(
        QStringLiteral("读取 %1 失败 error: 保存的值 %2 %3，按默认值处理").arg(name, stored, problem));
}

// Text is put in quotes so that an empty or blank value can still be seen in the diagnostic line.
template <class T>
QString storedText(const T& value) {
    if constexpr (std::is_same_v<T, QString>) {
        return QStringLiteral("“") + value + QStringLiteral("”");
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else {
        return QString::number(value);
    }
}

}  // namespace

// Absent for a key without an entry in kRanges; problem then only asks that the number is finite.
std::optional<PreferenceRange> Preferences::range(KeyName key) {
    for (const RangeEntry& entry : kRanges) {
        if (entry.key == key) {
            return entry.range;
        }
    }
    return std::nullopt;
}

std::optional<QString> Preferences::problem(KeyName key, double value) {
    const std::optional<PreferenceRange> valid = range(key);
    if (!valid) {
        return std::isfinite(value)
                   ? std::nullopt
                   : std::optional(QCoreApplication::translate("Preferences", "不是有限的数"));
    }
    const QString span = QCoreApplication::translate("Preferences", "超出范围（%1 至 %2）")
                             .arg(QString::number(valid->minimum), QString::number(valid->maximum));
    // Written so that NaN is outside.
    if (!(value >= valid->minimum && value <= valid->maximum)) {
        return span;
    }
    // Reached only for a value inside the range. A danmakuCacheDay of 7.5 lies within 0 to 36500
    // but truncates to 7, so it is refused; a playerSpeed of 1.5 passes, as its entry does not ask
    // for whole numbers.
    if (valid->wholeNumbers && std::trunc(value) != value) {
        return QCoreApplication::translate("Preferences", "不是整数");
    }
    return std::nullopt;
}

std::optional<QString> Preferences::problem(KeyName key, qint64 value) {
    // A number beyond 2^53 may be rounded here, but it stays far outside the ranges in kRanges, so
    // the verdict is the same.
    return problem(key, static_cast<double>(value));
}

// The check for sound text comes first and holds for all keys; the rest depends on the key. An
// empty screenshotFolder and blank shortcuts are accepted, as empty is the default of both, but an
// empty host is refused for want of a scheme.
std::optional<QString> Preferences::problem(KeyName key, const QString& value) {
    if (std::optional<QString> text = textProblem(value)) {
        return text;
    }
    if (key == KeyName::host) {
        return hostProblem(value);
    }
    // A relative folder would depend on where the player happened to start.
    if (key == KeyName::screenshotFolder && !value.isEmpty() && !QDir::isAbsolutePath(value)) {
        return QCoreApplication::translate("Preferences", "不是绝对路径");
    }
    // The bindings themselves are the session's to read; their frame is checked here.
    if (key == KeyName::shortcuts && !value.trimmed().isEmpty() &&
        !QJsonDocument::fromJson(value.toUtf8()).isObject()) {
        return QCoreApplication::translate("Preferences", "不是 JSON 对象");
    }
    return std::nullopt;
}

std::optional<QString> Preferences::hostProblem(const QString& address) {
    // Strict mode refuses a malformed address where the default mode would try to repair it. QUrl
    // gives the scheme in lower case, so the comparison below also accepts one typed in capitals.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return QCoreApplication::translate("Preferences", "不是 http 或 https 地址（例：%1）")
            .arg(kDefaultHost);
    }
    if (url.host().isEmpty()) {
        return QCoreApplication::translate("Preferences", "缺少主机名（例：%1）").arg(kDefaultHost);
    }
    return std::nullopt;
}

std::optional<QString> Preferences::textProblem(const QString& text) {
    if (!text.isValidUtf16()) {
        return QCoreApplication::translate("Preferences", "含有无效的字符（单独的代理项）");
    }
    return std::nullopt;
}

template <class T>
T StoreWrapper<T>::get() const {
    // What another program wrote is seen by the next read, as when every read went to the store.
    store->checkOtherWriters();
    // Looked at only after the check above, since an announcement raised by that check drops the
    // kept value.
    if (kept) {
        return *kept;
    }
    // Starts from the default, which stays when nothing is stored or the stored value is refused.
    // The refused value is not overwritten in the store.
    T read = value;
    if (const std::optional<T> stored = store->template value<T>(persistedKey(key))) {
        if (const std::optional<QString> problem = Preferences::problem(key, *stored)) {
            reportStoredProblem(key, storedText(*stored), *problem);
        } else {
            read = *stored;
        }
    }
    // A default used in place of a refused value is kept as well, so the store is not asked again
    // until an announcement drops it.
    kept = read;
    return read;
}

template <class T>
bool StoreWrapper<T>::set(const T& newValue) const {
    // The store's announcement of the write has dropped the value kept, if any.
    if (!store->setValue(newValue, persistedKey(key))) {
        return false;
    }
    // A value the reader would refuse is read from the store, so that it says so as it did.
    if (!Preferences::problem(key, newValue)) {
        // Has to follow the write: assigned earlier, the value would be dropped again by the
        // announcement. Listeners of changed run during the write, before this line, and so read
        // from the store.
        kept = newValue;
    }
    return true;
}

// Tells whether the value a reader gets has changed, not whether the stored one has. With
// danmakuFontSize kept as its default 20, another program storing 50 changes nothing: 50 is
// outside 10 to 40, so get gives 20 again.
template <class T>
bool StoreWrapper<T>::reread() const {
    if (!kept) {
        return false;  // nobody read it since the last announcement
    }
    const T before = *kept;
    kept.reset();
    return get() != before;
}

// The member templates are defined in this source file, so other files can only link to the types
// instantiated here. A setting of a new type needs its own line, placed after the definitions.
template struct StoreWrapper<QString>;
template struct StoreWrapper<qint64>;
template struct StoreWrapper<bool>;
template struct StoreWrapper<double>;
template struct StoreWrapper<float>;

const QString Preferences::kDefaultHost = QStringLiteral("https://api.tovalu.example");

// get returns these defaults without checking them, so a new one must be chosen to fit its entry
// in kRanges: the 25 of danmakuStoreProportion is the lowest allowed, the 10 of danmakuDensity the
// highest.
Preferences::Preferences(Store& store)
    : lastUpdateVersion{QStringLiteral("0"), KeyName::lastUpdateVersion, &store},
      danmakuOffsetTime{0, KeyName::danmakuOffsetTime, &store},
      autoLoadCustomDanmaku{true, KeyName::autoLoadCustomDanmaku, &store},
      isShowDanmaku{true, KeyName::showDanmaku, &store},
      checkUpdate{true, KeyName::checkUpdate, &store},
      host{kDefaultHost, KeyName::host, &store},
      playerSpeed{1.0, KeyName::playerSpeed, &store},
      showHomePageTips{true, KeyName::showHomePageTips, &store},
      danmakuStoreProportion{25, KeyName::danmakuStoreProportion, &store},
      danmakuAlpha{1.0, KeyName::danmakuAlpha, &store},
      fastMatch{true, KeyName::fastMatch, &store},
      subtitleSafeArea{true, KeyName::subtitleSafeArea, &store},
      danmakuCacheDay{7, KeyName::danmakuCacheDay, &store},
      danmakuFontSize{20.0, KeyName::danmakuFontSize, &store},
      danmakuSpeed{1.0, KeyName::danmakuSpeed, &store},
      danmakuDensity{10.0F, KeyName::danmakuDensity, &store},
      danmakuShowScroll{true, KeyName::danmakuShowScroll, &store},
      danmakuShowTop{true, KeyName::danmakuShowTop, &store},
      danmakuShowBottom{true, KeyName::danmakuShowBottom, &store},
      danmakuShowColored{true, KeyName::danmakuShowColored, &store},
      danmakuMergeDuplicates{false, KeyName::danmakuMergeDuplicates, &store},
      playerVolume{kMaxVolume, KeyName::playerVolume, &store},
      danmakuWaitBeforePlay{false, KeyName::danmakuWaitBeforePlay, &store},
      danmakuAvoidSubtitles{true, KeyName::danmakuAvoidSubtitles, &store},
      screenshotFolder{QString(), KeyName::screenshotFolder, &store},
      danmakuDensityCurve{true, KeyName::danmakuDensityCurve, &store},
      shortcuts{QString(), KeyName::shortcuts, &store},
      decoderThreads{0, KeyName::decoderThreads, &store},
      store_(&store) {
    // Made on first use, which may be on a worker thread: announcements of other writers come
    // through the event loop of the GUI thread.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread()) {
        // An object can only be moved from the thread it lives in, which during construction is
        // the current one.
        moveToThread(app->thread());
    }
    // A wrapper missing from this call would keep its value after another program's write, and
    // changed would never be emitted for it.
    keep(lastUpdateVersion, danmakuOffsetTime, autoLoadCustomDanmaku, isShowDanmaku, checkUpdate, host,
         playerSpeed, showHomePageTips, danmakuStoreProportion, danmakuAlpha, fastMatch, subtitleSafeArea,
         danmakuCacheDay, danmakuFontSize, danmakuSpeed, danmakuDensity, danmakuShowScroll, danmakuShowTop,
         danmakuShowBottom, danmakuShowColored, danmakuMergeDuplicates, playerVolume, danmakuWaitBeforePlay,
         danmakuAvoidSubtitles,
         screenshotFolder, danmakuDensityCurve,
         shortcuts, decoderThreads);
    // The mode is not held in a StoreWrapper, so its entry is written out by hand, with the same
    // rule as reread: no announcement when nobody has read it or when the mode comes out the same.
    kept_.push_back({KeyName::playerMode, [this] { playerMode_.reset(); },
                     [this] {
                         if (!playerMode_) return false;
                         const PlayerMode before = *playerMode_;
                         playerMode_.reset();
                         return playerMode() != before;
                     }});
    // The outer optional says whether the store was asked, the inner one whether it had a value.
    // So an empty outer one means not read yet, and a full outer one around an empty inner one
    // means known to be absent.
    const auto keepData = [this](KeyName key, std::optional<std::optional<QByteArray>>* data) {
        kept_.push_back({key, [data] { data->reset(); },
                         [this, key, data] {
                             if (!*data) return false;
                             // Copied before the reset, as the comparison below needs the old
                             // bytes after keptData has filled the member again.
                             const std::optional<QByteArray> before = **data;
                             data->reset();
                             return keptData(persistedKey(key), *data) != before;
                         }});
    };
    keepData(KeyName::subtitleLoadOrder, &subtitleLoadOrderData_);
    keepData(KeyName::danmakuBlockList, &danmakuBlockListData_);
    keepData(KeyName::libraryFolders, &libraryFoldersData_);
    // Direct: a write is seen by the very next read, whoever made it.
    connect(store_, &Store::written, this, &Preferences::storeWrote, Qt::DirectConnection);
    connect(store_, &Store::changedElsewhere, this, &Preferences::storeChangedElsewhere,
            Qt::DirectConnection);
}

Preferences::~Preferences() = default;

// Adds one entry for each wrapper, in argument order. The lambdas hold references, so a wrapper
// passed here must live as long as kept_, as the members of this object do.
template <class... T>
void Preferences::keep(const StoreWrapper<T>&... wrappers) {
    (kept_.push_back(
         {wrappers.key, [&wrappers] { wrappers.forget(); }, [&wrappers] { return wrappers.reread(); }}),
     ...);
}

void Preferences::storeWrote(const QString& storeKey) {
    for (const Kept& kept : kept_) {
        if (persistedKey(kept.key) == storeKey) {
            // Dropped before the signal, so a listener that reads the setting gets the new value.
            // A store key that matches no entry passes without a signal.
            kept.forget();
            emit changed(kept.key);
            return;
        }
    }
}

// The store does not say which key changed, so the entries are all compared and only those whose
// value differs are announced.
void Preferences::storeChangedElsewhere() {
    for (const Kept& kept : kept_) {
        if (kept.reread()) {
            emit changed(kept.key);
        }
    }
}

// storeKey and kept must belong to the same setting. An absent value is remembered too, so a
// setting that was never stored does not send each read to the store.
std::optional<QByteArray> Preferences::keptData(const QString& storeKey,
                                                std::optional<std::optional<QByteArray>>& kept) const {
    store_->checkOtherWriters();
    if (!kept) {
        kept = store_->dataValue(storeKey);
    }
    return *kept;
}

PlayerMode Preferences::playerMode() const {
    store_->checkOtherWriters();
    if (!playerMode_) {
        // A missing value counts as 0, which is notRepeat.
        const qint64 raw = store_->intValue(kPlayerModeKey).value_or(0);
        // Anything outside the known modes, negative values included, plays without repeating.
        playerMode_ = playerModeFromRaw(raw).value_or(PlayerMode::notRepeat);
    }
    return *playerMode_;
}

void Preferences::setPlayerMode(PlayerMode mode) {
    // The mode is set after the write because the store's announcement resets playerMode_. When
    // the write fails, the mode known before stays.
    if (store_->setInt(rawValue(mode), kPlayerModeKey)) {
        playerMode_ = mode;
    }
}

// Absent both when no order is stored and when the stored bytes cannot be decoded; a stored empty
// array gives an empty list instead. The bytes are kept rather than the list, so they are decoded
// on each call.
std::optional<QStringList> Preferences::subtitleLoadOrder() const {
    const std::optional<QByteArray> bytes = keptData(kSubtitleLoadOrderKey, subtitleLoadOrderData_);
    if (!bytes) {
        return std::nullopt;
    }
    QString error;
    std::optional<QStringList> order = decodeSubtitleLoadOrder(*bytes, &error);
    if (!order) {
        writeDebugLine(QStringLiteral("读取 subtitleLoadOrder 失败 error: ") + error);
    }
    return order;
}

// All or nothing: an array of two strings and a number gives no list at all, not the two strings.
// Also decodes the block list and the library folders, so a change here affects those as well.
// *error is written only on failure and must point to a string.
std::optional<QStringList> Preferences::decodeSubtitleLoadOrder(const QByteArray& bytes, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return std::nullopt;
    }
    if (!doc.isArray()) {
        *error = QStringLiteral("expected a JSON array of strings");
        return std::nullopt;
    }
    QStringList list;
    const QJsonArray array = doc.array();
    for (const QJsonValue& item : array) {
        if (!item.isString()) {
            *error = QStringLiteral("expected a JSON array of strings, found a non-string element");
            return std::nullopt;
        }
        list.append(item.toString());
    }
    return list;
}

void Preferences::setSubtitleLoadOrder(const std::optional<QStringList>& order) {
    // No order removes the key, so the next read is absent again; an empty list is stored as an
    // empty array and read back as one.
    if (!order) {
        store_->remove(kSubtitleLoadOrderKey);
        return;
    }
    QJsonArray array;
    for (const QString& keyword : *order) {
        // A lone surrogate has no UTF-8 form: it would come back as a different keyword.
        if (!keyword.isValidUtf16()) {
            writeDebugLine(QStringLiteral("设置 subtitleLoadOrder 失败 error: ") +
                           QStringLiteral("keyword is not valid text"));
            // Leaves before anything is written: one bad keyword gives up the whole change and the
            // stored order stays.
            return;
        }
        array.append(keyword);
    }
    store_->setData(QJsonDocument(array).toJson(QJsonDocument::Compact), kSubtitleLoadOrderKey);
}

// An absent list and one that cannot be decoded both come back empty here; danmakuBlockListData
// lets a caller tell them apart.
QStringList Preferences::danmakuBlockList() const {
    const std::optional<QByteArray> bytes = keptData(kDanmakuBlockListKey, danmakuBlockListData_);
    if (!bytes) {
        return {};
    }
    QString error;
    // Stored as the subtitle order is: a JSON array of strings.
    std::optional<QStringList> rules = decodeSubtitleLoadOrder(*bytes, &error);
    if (!rules) {
        writeDebugLine(QStringLiteral("读取 danmakuBlockList 失败 error: ") + error);
        return {};
    }
    return *rules;
}

// The stored bytes as they are, without decoding; absent when nothing is stored.
std::optional<QByteArray> Preferences::danmakuBlockListData() const {
    return keptData(kDanmakuBlockListKey, danmakuBlockListData_);
}

void Preferences::setDanmakuBlockList(const QStringList& rules) {
    QJsonArray array;
    for (const QString& rule : rules) {
        if (!rule.isValidUtf16()) {
            writeDebugLine(QStringLiteral("设置 danmakuBlockList 失败 error: ") +
                           QStringLiteral("rule is not valid text"));
            // The store is written only after the loop, so a bad rule leaves the earlier list
            // whole.
            return;
        }
        array.append(rule);
    }
    store_->setData(QJsonDocument(array).toJson(QJsonDocument::Compact), kDanmakuBlockListKey);
}

QStringList Preferences::libraryFolders() const {
    const std::optional<QByteArray> bytes = keptData(kLibraryFoldersKey, libraryFoldersData_);
    if (!bytes) {
        return {};
    }
    QString error;
    // One element that is not a string makes the whole list unreadable, and the result is then
    // empty, as when no folder was ever stored.
    std::optional<QStringList> folders = decodeSubtitleLoadOrder(*bytes, &error);
    if (!folders) {
        writeDebugLine(QStringLiteral("读取 libraryFolders 失败 error: ") + error);
        return {};
    }
    return *folders;
}

void Preferences::setLibraryFolders(const QStringList& folders) {
    QJsonArray array;
    for (const QString& folder : folders) {
        if (!folder.isValidUtf16()) {
            writeDebugLine(QStringLiteral("设置 libraryFolders 失败 error: ") +
                           QStringLiteral("folder is not valid text"));
            return;
        }
        // A share's address (webdav://, webdavs://, smb://) is kept with its user only: a
        // password belongs in the keyring.
        const QUrl address(folder);
        // Only an entry with both a scheme and a password is rewritten. A local path, which starts
        // with a slash, and a share without a password go into the array exactly as given.
        if (!folder.startsWith(QLatin1Char('/')) && !address.scheme().isEmpty() &&
            !address.password().isEmpty()) {
            // Removes the password alone: an address with user, password and host keeps user and
            // host. Full encoding also rewrites the rest, so a space in the path is stored as %20.
            array.append(address.toString(QUrl::RemovePassword | QUrl::FullyEncoded));
            continue;
        }
        array.append(folder);
    }
    store_->setData(QJsonDocument(array).toJson(QJsonDocument::Compact), kLibraryFoldersKey);
}
