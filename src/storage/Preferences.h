#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "storage/KeyName.h"
#include "storage/PlayerMode.h"
#include "storage/Store.h"

// The values a numeric preference takes: the ends are included.
struct PreferenceRange {
    double minimum;
    double maximum;
    bool wholeNumbers;
};

// One stored setting: its default and its key. The first read goes to the store and the value
// is kept in memory until the store says it was written or changed elsewhere (each read first
// asks the store whether another program committed since: a counter, no value); a stored value
// that Preferences::problem() refuses (out of range, not of its shape) reads as the default,
// with one diagnostic line. Used from the thread of its Preferences (the GUI thread).
template <class T>
struct StoreWrapper {
    StoreWrapper(T defaultValue, KeyName key, Store* store) : value(defaultValue), key(key), store(store) {}

    T value;  // the default
    KeyName key;
    Store* store;  // where it is kept

    T get() const;
    // Writes through to the store; a write the store refuses leaves the value read before, and
    // gives false.
    bool set(const T& newValue) const;

    // The value kept in memory goes; the next read asks the store.
    void forget() const { kept.reset(); }
    // Reads the store again when a value was kept; gives whether it reads differently now.
    bool reread() const;

private:
    mutable std::optional<T> kept;
};

// The settings, as one object that says when one of them changed: a write through it, through
// another Preferences over the same store, straight into the store, or (for shared()) by another
// program writing the same store file, such as tovalu-prefs while the player runs.
class Preferences : public QObject {
    Q_OBJECT

public:
    static Preferences& shared();
    // The default service address: the one place it is written down.
    static const QString kDefaultHost;
    // The player's volume runs from silence to libVLC's unamplified level.
    static constexpr qint64 kMaxVolume = 100;

    // The one table of what each preference takes. The range of a numeric preference (the
    // settings panels' controls span it); absent for the others.
    static std::optional<PreferenceRange> range(KeyName key);
    // Why `value` is no value of the preference, naming its range or shape ("超出范围（10 至
    // 40）"); absent when it is one. tovalu-prefs refuses such a value, the reader reads the
    // default instead.
    static std::optional<QString> problem(KeyName key, double value);
    static std::optional<QString> problem(KeyName key, qint64 value);
    static std::optional<QString> problem(KeyName key, const QString& value);
    static std::optional<QString> problem(KeyName, bool) { return std::nullopt; }
    static std::optional<QString> problem(KeyName key, float value) {
        return problem(key, static_cast<double>(value));
    }
    // The service address: http or https, with a host ("https://api.tovalu.example").
    static std::optional<QString> hostProblem(const QString& address);
    // Text that the store keeps as it is: valid UTF-16 (no lone surrogate).
    static std::optional<QString> textProblem(const QString& text);

    // Preferences over the store (the process's own instance follows the other writers of
    // its file too).
    explicit Preferences(Store& store);
    ~Preferences() override;

    StoreWrapper<QString> lastUpdateVersion;
    StoreWrapper<qint64> danmakuOffsetTime;
    StoreWrapper<bool> autoLoadCustomDanmaku;
    StoreWrapper<bool> isShowDanmaku;
    StoreWrapper<bool> checkUpdate;
    StoreWrapper<QString> host;
    StoreWrapper<double> playerSpeed;
    StoreWrapper<bool> showHomePageTips;
    StoreWrapper<qint64> danmakuStoreProportion;
    StoreWrapper<double> danmakuAlpha;
    StoreWrapper<bool> fastMatch;
    StoreWrapper<bool> subtitleSafeArea;
    StoreWrapper<qint64> danmakuCacheDay;
    StoreWrapper<double> danmakuFontSize;
    StoreWrapper<double> danmakuSpeed;
    StoreWrapper<float> danmakuDensity;
    // Which kinds of danmaku are shown, and whether repeats of a comment show as one.
    StoreWrapper<bool> danmakuShowScroll;
    StoreWrapper<bool> danmakuShowTop;
    StoreWrapper<bool> danmakuShowBottom;
    StoreWrapper<bool> danmakuShowColored;
    StoreWrapper<bool> danmakuMergeDuplicates;
    // The volume the player starts with, 0…kMaxVolume (the player clamps what it reads).
    StoreWrapper<qint64> playerVolume;
    // Playback waits for the item's danmaku (or the service's failure) before its first picture,
    // instead of starting at once and taking the danmaku in when they come.
    StoreWrapper<bool> danmakuWaitBeforePlay;
    // While a subtitle is shown, bottom danmaku and the lowest scrolling lanes keep above it.
    StoreWrapper<bool> danmakuAvoidSubtitles;
    // Where screenshots go, an absolute folder; empty: "Tovalu" in the user's Pictures folder.
    StoreWrapper<QString> screenshotFolder;
    // The curve of how many danmaku come when, drawn over the slider.
    StoreWrapper<bool> danmakuDensityCurve;
    // The key and mouse bindings the user changed, by action (session/KeyBindings reads it):
    // {"next": ["Ctrl+Right", "MouseForward"]}. Empty: the defaults.
    StoreWrapper<QString> shortcuts;
    // The frame threads the video decoder uses, 1…16; 0: the player chooses by the stream.
    StoreWrapper<qint64> decoderThreads;

    PlayerMode playerMode() const;
    void setPlayerMode(PlayerMode mode);

    // Absent: the user has set no order (or the stored one is unreadable: one diagnostic line).
    std::optional<QStringList> subtitleLoadOrder() const;
    // The stored form of the order, a JSON array of strings; absent with the reason in *error
    // for anything else.
    static std::optional<QStringList> decodeSubtitleLoadOrder(const QByteArray& bytes, QString* error);
    void setSubtitleLoadOrder(const std::optional<QStringList>& order);

    // The danmaku block rules as written (see BlockRule), a JSON array of strings in the
    // store. Empty when none is stored, or, with a diagnostic line, when what is stored is no
    // such array. The rules are stored as given: checking them is the caller's.
    QStringList danmakuBlockList() const;
    void setDanmakuBlockList(const QStringList& rules);
    // The same, as stored, for decoding on another thread (decodeSubtitleLoadOrder reads it);
    // absent when none is stored.
    std::optional<QByteArray> danmakuBlockListData() const;

    // The folders the media library shows, as absolute local paths in the order they were
    // added; a JSON array of strings in the store. Empty when none is stored or, with a
    // diagnostic line, when what is stored is no such array.
    QStringList libraryFolders() const;
    void setLibraryFolders(const QStringList& folders);

    Store& store() const { return *store_; }

signals:
    // The value of `key` was written, or changed by another writer: read it again. Raised after
    // the store has it, on the thread that wrote (for another program's write: the GUI thread).
    void changed(KeyName key);

private:
    // A value kept in memory, by its key.
    struct Kept {
        KeyName key;
        std::function<void()> forget;
        std::function<bool()> reread;
    };
    template <class... T>
    void keep(const StoreWrapper<T>&... wrappers);
    void storeWrote(const QString& storeKey);
    void storeChangedElsewhere();
    // The bytes stored under one of the keys kept as bytes, read once.
    std::optional<QByteArray> keptData(const QString& storeKey,
                                       std::optional<std::optional<QByteArray>>& kept) const;

    Store* store_;
    std::vector<Kept> kept_;
    mutable std::optional<PlayerMode> playerMode_;
    mutable std::optional<std::optional<QByteArray>> subtitleLoadOrderData_;
    mutable std::optional<std::optional<QByteArray>> danmakuBlockListData_;
    mutable std::optional<std::optional<QByteArray>> libraryFoldersData_;
};
