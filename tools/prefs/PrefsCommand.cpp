/*
 * Reads and changes stored preferences from the command line. A table of entries gives each key
 * closures that print, parse and remove its value, and `run` checks the arguments, looks the key
 * up and calls the closure the command needs. Setting a value takes two steps: the text is parsed
 * and checked without a Preferences object, and a valid one yields a Write closure that stores the
 * value and reads it back. The Preferences object is requested through a callback after the
 * arguments have passed, so a usage error is reported without asking for it.
 */
#include "prefs/PrefsCommand.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <type_traits>
#include <variant>
#include <vector>

#include "danmaku/BlockRule.h"
#include "storage/Preferences.h"

namespace {

// A parse error: the message for standard error.
struct Invalid {
    // Holds the bare reason; `fail` in `run` puts the program name before it and the hint about
    // --help after it.
    QString message;
};

// What `set` will do once the store is open; gives whether the value now reads back as written.
using Write = std::function<bool(Preferences&)>;

// Hides the value's type behind std::function, so that settings of different types fit in one
// table. `parse` gets no Preferences, which keeps checking apart from storing; `unset` gives
// whether the key is gone afterwards.
struct Entry {
    KeyName key;
    std::function<QString(const Preferences&)> format;
    std::function<std::variant<Write, Invalid>(const QString&)> parse;
    std::function<bool(Preferences&)> unset;
};

// wrapperEntry picks among these overloads by the setting's type. An overload for another built-in
// type must stand above that template, since such types bring no argument-dependent lookup that
// would find a later one.
QString format(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString format(qint64 value) {
    return QString::number(value);
}
QString format(const QString& value) {
    return value;
}

// Plain decimal in the shortest form that reads back as the same number: 1, 20, 12.5.
template <class F>
QString formatDecimal(F value) {
    // Fixed notation can be long: the largest double has 309 digits before the point, and the
    // smallest ones have over 300 zeros after it. Both fit here.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        return QString::number(static_cast<double>(value), 'g', QLocale::FloatingPointShortest);
    }
    // std::to_chars writes no terminating zero, so the length has to come from the end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString format(double value) {
    return formatDecimal(value);
}
// Kept apart from the double overload because the shortest form depends on the type: 0.1f prints
// as 0.1, but widened to double first it would print as 0.10000000149011612.
QString format(float value) {
    return formatDecimal(value);
}

// These names are printed by `get` and `list` and also accepted by parsePlayerMode, so a printed
// mode can be passed back to `set`. A value outside the enumerators gives an empty string.
QString playerModeName(PlayerMode mode) {
    switch (mode) {
        case PlayerMode::notRepeat:
            return QStringLiteral("notRepeat");
        case PlayerMode::repeatCurrentItem:
            return QStringLiteral("repeatCurrentItem");
        case PlayerMode::repeatAllItem:
            return QStringLiteral("repeatAllItem");
    }
    return {};
}

QString quoted(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// Values of `key` written as `text`: of its type, then within its range or of its shape
// (Preferences::problem), so that a number far out of range is told the range, not the type's.
template <class T>
std::variant<T, Invalid> parseValue(KeyName key, const QString& text);

// The match is exact: "True", "1" or "true" with a space after it is refused.
template <>
std::variant<bool, Invalid> parseValue<bool>(KeyName, const QString& text) {
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("false")) {
        return false;
    }
    return Invalid{quoted(text) + PrefsCommand::tr("不是 true 或 false")};
}

// The key must have a range, since the optional is dereferenced unchecked; both callers test that
// first.
Invalid outOfRange(KeyName key, const QString& text) {
    const PreferenceRange range = *Preferences::range(key);
    return Invalid{quoted(text) + PrefsCommand::tr("超出范围（%1 至 %2）")
                                      .arg(QString::number(range.minimum), QString::number(range.maximum))};
}

template <>
std::variant<qint64, Invalid> parseValue<qint64>(KeyName key, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    qint64 value = 0;
    // std::from_chars ignores the locale and takes neither leading spaces nor a plus sign. It
    // stops at the first character that doesn't fit, so "12x" leaves the end pointer short of the
    // end and is refused below.
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // An overflow is let through here, because its text is still a well-formed integer: the end
    // pointer is past the last digit. It deserves a message about the range instead.
    if (bytes.isEmpty() || result.ptr != bytes.constData() + bytes.size() ||
        (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)) {
        return Invalid{quoted(text) + PrefsCommand::tr("不是整数")};
    }
    const bool ranged = Preferences::range(key).has_value();
    // After an overflow `value` is still 0, so it must not reach Preferences::problem, which would
    // judge the 0. A key without a range falls through to the 32-bit message.
    if (result.ec == std::errc::result_out_of_range) {
        if (ranged) {
            return outOfRange(key, text);
        }
    } else if (const std::optional<QString> problem = Preferences::problem(key, value)) {
        return Invalid{quoted(text) + *problem};
    }
    // The store keeps integers as 32-bit values.
    if (result.ec == std::errc::result_out_of_range || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max()) {
        // Reached when the key's own rules raise no objection: 3000000000 for a key without a
        // range fits a qint64 but not the store.
        return Invalid{quoted(text) + PrefsCommand::tr("超出范围（-2147483648 至 2147483647）")};
    }
    return value;
}

// Parses as double for either result type, so that the range is checked on the number as typed,
// before it is rounded to float.
template <class F>
std::variant<F, Invalid> parseDecimal(KeyName key, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    const Invalid invalid{quoted(text) + PrefsCommand::tr("不是有效的小数")};
    // std::from_chars reads "nan" successfully, hence the explicit test. A NaN would also fail the
    // later read-back, as it doesn't equal itself.
    if (bytes.isEmpty() || result.ptr != bytes.constData() + bytes.size() ||
        (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) || std::isnan(value)) {
        return invalid;
    }
    // Two cases meet here: "1e400" is too large and leaves `value` at 0, while "inf" parses
    // without an error. With a range the message names its bounds; otherwise the text counts as no
    // valid decimal.
    if (result.ec == std::errc::result_out_of_range || !std::isfinite(value)) {
        if (Preferences::range(key)) {
            return outOfRange(key, text);
        }
        return invalid;
    }
    if (const std::optional<QString> problem = Preferences::problem(key, value)) {
        return Invalid{quoted(text) + *problem};
    }
    // 1e39 is finite as a double but beyond the largest float, about 3.4e38, so it is refused
    // rather than stored as infinity. For double the test above has already settled this.
    if (std::is_same_v<F, float> && !std::isfinite(static_cast<F>(value))) {
        return invalid;
    }
    return static_cast<F>(value);
}

template <>
std::variant<double, Invalid> parseValue<double>(KeyName key, const QString& text) {
    return parseDecimal<double>(key, text);
}

template <>
std::variant<float, Invalid> parseValue<float>(KeyName key, const QString& text) {
    return parseDecimal<float>(key, text);
}

// The text is taken as typed, without trimming; whether it may be empty or needs a certain shape
// is up to Preferences::problem.
template <>
std::variant<QString, Invalid> parseValue<QString>(KeyName key, const QString& text) {
    if (const std::optional<QString> problem = Preferences::problem(key, text)) {
        return Invalid{quoted(text) + *problem};
    }
    return text;
}

std::variant<PlayerMode, Invalid> parsePlayerMode(const QString& text) {
    for (PlayerMode mode : allPlayerModes()) {
        // Compares text with text, so "1" matches the mode with that raw value but "01" does not,
        // and names are case-sensitive. The message below and the usage text spell the choices out
        // by hand and must follow a change to the modes.
        if (text == QString::number(rawValue(mode)) || text == playerModeName(mode)) {
            return mode;
        }
    }
    return Invalid{
        quoted(text) +
        PrefsCommand::tr("不是 0、1、2 或播放模式名称（notRepeat、repeatCurrentItem、repeatAllItem）")};
}

// One unsuitable item refuses the whole array. "[]" is valid and gives an empty list.
std::variant<QStringList, Invalid> parseStringList(const QString& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    const Invalid invalid{quoted(text) + PrefsCommand::tr("不是由字符串组成的 JSON 数组")};
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        return invalid;
    }
    QStringList list;
    for (const QJsonValue& item : doc.array()) {
        if (!item.isString()) {
            return invalid;
        }
        // A "\ud800" escape: no text the store can keep.
        if (const std::optional<QString> problem = Preferences::textProblem(item.toString())) {
            // `list` holds the items accepted so far, so its size plus one is the position counted
            // from 1: with two accepted, the message names item 3.
            return Invalid{PrefsCommand::tr("第 %1 项%2").arg(list.size() + 1).arg(*problem)};
        }
        list.append(item.toString());
    }
    return list;
}

// Every rule is checked, so that one set stores nothing when any rule is refused.
std::variant<QStringList, Invalid> parseBlockList(const QString& text) {
    auto parsed = parseStringList(text);
    if (auto* invalid = std::get_if<Invalid>(&parsed)) {
        return *invalid;
    }
    QStringList rules;
    for (const QString& written : std::get<QStringList>(parsed)) {
        const Result<BlockRule> rule = BlockRule::parse(written);
        if (!rule) {
            return Invalid{rule.error().description()};
        }
        // Keeps the text the parsed rule gives back, not the text typed. The read-back after
        // storing is compared with this form.
        rules.append(rule.value().text());
    }
    return rules;
}

// Judges success by the key's absence afterwards, so unsetting a key that was not saved succeeds
// as well.
bool removeKey(Preferences& prefs, KeyName key) {
    prefs.store().remove(persistedKey(key));
    return !prefs.store().contains(persistedKey(key));
}

// Builds the entry of a setting held in a StoreWrapper field. T is deduced from the member pointer
// and selects both the `format` overload and the parseValue specialisation; parseValue has no
// general definition, so another type needs its own. The closures keep the member pointer and work
// on whichever Preferences they are given.
template <class T>
Entry wrapperEntry(KeyName key, StoreWrapper<T> Preferences::*member) {
    return Entry{
        key,
        [member](const Preferences& prefs) { return format((prefs.*member).get()); },
        [key, member](const QString& text) -> std::variant<Write, Invalid> {
            auto parsed = parseValue<T>(key, text);
            if (auto* invalid = std::get_if<Invalid>(&parsed)) {
                return *invalid;
            }
            const T value = std::get<T>(parsed);
            // Captures the value by copy, because the closure runs after the parse result and its
            // text are gone.
            return Write([member, value](Preferences& prefs) {
                (prefs.*member).set(value);
                // Setting reports no result here, so the value is read back; a difference makes
                // `set` fail with the store error.
                return (prefs.*member).get() == value;
            });
        },
        [key](Preferences& prefs) { return removeKey(prefs, key); },
    };
}

// The mode is reached through an accessor pair instead of a StoreWrapper field, so it can't use
// wrapperEntry. `set` takes the number or the name, and reading gives the name.
Entry playerModeEntry() {
    return Entry{
        KeyName::playerMode,
        [](const Preferences& prefs) { return playerModeName(prefs.playerMode()); },
        [](const QString& text) -> std::variant<Write, Invalid> {
            auto parsed = parsePlayerMode(text);
            if (auto* invalid = std::get_if<Invalid>(&parsed)) {
                return *invalid;
            }
            const PlayerMode mode = std::get<PlayerMode>(parsed);
            return Write([mode](Preferences& prefs) {
                prefs.setPlayerMode(mode);
                return prefs.playerMode() == mode;
            });
        },
        [](Preferences& prefs) { return removeKey(prefs, KeyName::playerMode); },
    };
}

// This setting tells "not set" from "set to an empty list": the first prints as an empty string,
// the second as [].
Entry subtitleLoadOrderEntry() {
    return Entry{
        KeyName::subtitleLoadOrder,
        [](const Preferences& prefs) {
            const std::optional<QStringList> order = prefs.subtitleLoadOrder();
            if (!order) {
                return QString();
            }
            // The compact form holds no line breaks, which `list` relies on to print one setting
            // per line.
            return QString::fromUtf8(
                QJsonDocument(QJsonArray::fromStringList(*order)).toJson(QJsonDocument::Compact));
        },
        [](const QString& text) -> std::variant<Write, Invalid> {
            auto parsed = parseStringList(text);
            if (auto* invalid = std::get_if<Invalid>(&parsed)) {
                return *invalid;
            }
            const QStringList order = std::get<QStringList>(parsed);
            return Write([order](Preferences& prefs) {
                prefs.setSubtitleLoadOrder(order);
                // Compares an optional with a list: an unset optional differs from an empty list
                // too, so storing [] counts as done only if it reads back as set.
                return prefs.subtitleLoadOrder() == order;
            });
        },
        [](Preferences& prefs) {
            // Clears through the setter, where std::nullopt stands for "not set", and then checks
            // that the key has left the store.
            prefs.setSubtitleLoadOrder(std::nullopt);
            return !prefs.store().contains(persistedKey(KeyName::subtitleLoadOrder));
        },
    };
}

// Shares the JSON form of the other lists, but parses with parseBlockList, so each rule must be
// valid before a Write exists.
Entry danmakuBlockListEntry() {
    return Entry{
        KeyName::danmakuBlockList,
        [](const Preferences& prefs) {
            return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(prefs.danmakuBlockList()))
                                         .toJson(QJsonDocument::Compact));
        },
        [](const QString& text) -> std::variant<Write, Invalid> {
            auto parsed = parseBlockList(text);
            if (auto* invalid = std::get_if<Invalid>(&parsed)) {
                return *invalid;
            }
            const QStringList rules = std::get<QStringList>(parsed);
            return Write([rules](Preferences& prefs) {
                prefs.setDanmakuBlockList(rules);
                return prefs.danmakuBlockList() == rules;
            });
        },
        [](Preferences& prefs) { return removeKey(prefs, KeyName::danmakuBlockList); },
    };
}

// Parsing checks just the JSON shape and that each string can be stored, not whether it names a
// folder. The read-back must return the same strings in the same order.
Entry libraryFoldersEntry() {
    return Entry{
        KeyName::libraryFolders,
        [](const Preferences& prefs) {
            return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(prefs.libraryFolders()))
                                         .toJson(QJsonDocument::Compact));
        },
        [](const QString& text) -> std::variant<Write, Invalid> {
            auto parsed = parseStringList(text);
            if (auto* invalid = std::get_if<Invalid>(&parsed)) {
                return *invalid;
            }
            const QStringList folders = std::get<QStringList>(parsed);
            return Write([folders](Preferences& prefs) {
                prefs.setLibraryFolders(folders);
                return prefs.libraryFolders() == folders;
            });
        },
        [](Preferences& prefs) { return removeKey(prefs, KeyName::libraryFolders); },
    };
}

// In the order of the preference table, then the two computed settings, then the filters.
const std::vector<Entry>& entries() {
    // Built once, on the first call, and unchanged afterwards, so the pointers findEntry hands out
    // stay valid. A setting has to be listed here to be known to the commands and the usage text;
    // the order is that of both outputs.
    static const std::vector<Entry> all = {
        wrapperEntry(KeyName::lastUpdateVersion, &Preferences::lastUpdateVersion),
        wrapperEntry(KeyName::danmakuOffsetTime, &Preferences::danmakuOffsetTime),
        wrapperEntry(KeyName::autoLoadCustomDanmaku, &Preferences::autoLoadCustomDanmaku),
        wrapperEntry(KeyName::showDanmaku, &Preferences::isShowDanmaku),
        wrapperEntry(KeyName::checkUpdate, &Preferences::checkUpdate),
        wrapperEntry(KeyName::host, &Preferences::host),
        wrapperEntry(KeyName::playerSpeed, &Preferences::playerSpeed),
        wrapperEntry(KeyName::showHomePageTips, &Preferences::showHomePageTips),
        wrapperEntry(KeyName::danmakuStoreProportion, &Preferences::danmakuStoreProportion),
        wrapperEntry(KeyName::danmakuAlpha, &Preferences::danmakuAlpha),
        wrapperEntry(KeyName::fastMatch, &Preferences::fastMatch),
        wrapperEntry(KeyName::subtitleSafeArea, &Preferences::subtitleSafeArea),
        wrapperEntry(KeyName::danmakuCacheDay, &Preferences::danmakuCacheDay),
        wrapperEntry(KeyName::danmakuFontSize, &Preferences::danmakuFontSize),
        wrapperEntry(KeyName::danmakuSpeed, &Preferences::danmakuSpeed),
        wrapperEntry(KeyName::danmakuDensity, &Preferences::danmakuDensity),
        playerModeEntry(),
        subtitleLoadOrderEntry(),
        danmakuBlockListEntry(),
        wrapperEntry(KeyName::danmakuShowScroll, &Preferences::danmakuShowScroll),
        wrapperEntry(KeyName::danmakuShowTop, &Preferences::danmakuShowTop),
        wrapperEntry(KeyName::danmakuShowBottom, &Preferences::danmakuShowBottom),
        wrapperEntry(KeyName::danmakuShowColored, &Preferences::danmakuShowColored),
        wrapperEntry(KeyName::danmakuMergeDuplicates, &Preferences::danmakuMergeDuplicates),
        wrapperEntry(KeyName::playerVolume, &Preferences::playerVolume),
        wrapperEntry(KeyName::danmakuWaitBeforePlay, &Preferences::danmakuWaitBeforePlay),
        libraryFoldersEntry(),
        wrapperEntry(KeyName::danmakuAvoidSubtitles, &Preferences::danmakuAvoidSubtitles),
        wrapperEntry(KeyName::screenshotFolder, &Preferences::screenshotFolder),
        wrapperEntry(KeyName::danmakuDensityCurve, &Preferences::danmakuDensityCurve),
        wrapperEntry(KeyName::shortcuts, &Preferences::shortcuts),
        wrapperEntry(KeyName::decoderThreads, &Preferences::decoderThreads),
    };
    return all;
}

// The name must match exactly, including case. An unknown one gives nullptr, which `run` reports
// as a usage error.
const Entry* findEntry(const QString& name) {
    for (const Entry& entry : entries()) {
        if (rawValue(entry.key) == name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// Keeps the callback without calling it, so constructing the command and asking for help don't
// request the preferences.
PrefsCommand::PrefsCommand(std::function<Preferences&()> preferences)
    : preferences_(std::move(preferences)) {}

// The key list at the end comes from the entries and their ranges, so it follows the table. The
// text above it is written by hand and has to be kept in step with the parsers.
QString PrefsCommand::usage() {
    QStringList keys;
    for (const Entry& entry : entries()) {
        const std::optional<PreferenceRange> range = Preferences::range(entry.key);
        keys.append(range ? QStringLiteral("%1 (%2…%3)")
                                .arg(rawValue(entry.key), QString::number(range->minimum),
                                     QString::number(range->maximum))
                          : rawValue(entry.key));
    }
    return tr("用法：\n"
              "  tovalu-prefs list               列出全部设置，每行 key<TAB>value（未保存的显示默认值）\n"
              "  tovalu-prefs get KEY            只显示一项设置的值\n"
              "  tovalu-prefs set KEY VALUE      保存一项设置\n"
              "  tovalu-prefs unset KEY          删除保存的值，恢复默认值\n"
              "  tovalu-prefs --help             显示本说明\n"
              "\n"
              "VALUE 的写法：布尔值为 true 或 false；整数与小数为十进制（例如 7、12.5）；\n"
              "playerMode 为 0、1、2 或 notRepeat、repeatCurrentItem、repeatAllItem；\n"
              "subtitleLoadOrder 为由字符串组成的 JSON 数组，例如 [\"简体\",\"繁体\"]，\n"
              "未设置时显示为空行。\n"
              "danmakuBlockList 为由屏蔽规则组成的 JSON 数组，例如 [\"剧透\",\"/^2{3,}$/\",\"user:abc\"]：\n"
              "普通文字（不区分大小写与全角半角）、/正则表达式/ 或 user:用户 ID；无效的规则不会保存。\n"
              "libraryFolders 为媒体库文件夹的绝对路径或网络共享地址（webdav://、webdavs://、smb://，\n"
              "不含密码）组成的 JSON 数组，例如 [\"/home/me/Anime\",\"smb://me@nas/anime/\"]。\n"
              "shortcuts 为改过的快捷键，按操作记下，例如 {\"next\":[\"Ctrl+Right\",\"MouseForward\"]}。\n"
              "host 为带主机名的 http 或 https 地址。数值设置只接受括号中的范围。\n"
              "\n"
              "KEY：") +
           keys.join(QStringLiteral(", ")) + QLatin1Char('\n');
}

// Checks in a fixed order: command, number of arguments, key, value, then the store. Problems with
// the arguments return kUsageError and a failed write returns kStoreFailure. Each path that prints
// flushes its stream before returning, as QTextStream buffers.
int PrefsCommand::run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const auto fail = [&err](int code, const QString& message) {
        err << "tovalu-prefs: " << message << '\n' << tr("用法见 tovalu-prefs --help") << '\n';
        err.flush();
        return code;
    };
    if (arguments.isEmpty()) {
        // Without arguments the usage is an error and goes to `err`; asked for with --help it goes
        // to `out` and succeeds.
        err << usage();
        err.flush();
        return kUsageError;
    }
    const QString command = arguments.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        out << usage();
        out.flush();
        return kSuccess;
    }

    // Counts the command word itself, so `set KEY VALUE` expects 3. The exact count makes the
    // later at(1) and at(2) valid.
    int expected = 0;
    if (command == QLatin1String("list")) {
        expected = 1;
    } else if (command == QLatin1String("get") || command == QLatin1String("unset")) {
        expected = 2;
    } else if (command == QLatin1String("set")) {
        expected = 3;
    } else {
        return fail(kUsageError, tr("未知的命令：%1").arg(command));
    }
    if (arguments.size() < expected) {
        return fail(kUsageError, tr("%1 缺少参数").arg(command));
    }
    if (arguments.size() > expected) {
        // Names just the surplus: `get host x y` expects 2 and reports "x y".
        return fail(kUsageError, tr("多余的参数：%1").arg(arguments.mid(expected).join(QLatin1Char(' '))));
    }

    if (command == QLatin1String("list")) {
        Preferences& prefs = preferences_();
        for (const Entry& entry : entries()) {
            out << rawValue(entry.key) << '\t' << entry.format(prefs) << '\n';
        }
        out.flush();
        return kSuccess;
    }

    const Entry* entry = findEntry(arguments.at(1));
    if (!entry) {
        return fail(kUsageError, tr("未知的设置项：%1").arg(arguments.at(1)));
    }
    if (command == QLatin1String("get")) {
        out << entry->format(preferences_()) << '\n';
        out.flush();
        return kSuccess;
    }
    if (command == QLatin1String("unset")) {
        Preferences& prefs = preferences_();
        // The store is asked first, so no removal is attempted when it is unavailable.
        if (!prefs.store().available() || !entry->unset(prefs)) {
            return fail(kStoreFailure, tr("无法写入设置存储"));
        }
        return kSuccess;
    }

    auto parsed = entry->parse(arguments.at(2));
    if (auto* invalid = std::get_if<Invalid>(&parsed)) {
        return fail(kUsageError, invalid->message);
    }
    Preferences& prefs = preferences_();
    // The Invalid case has returned above, so the variant holds a Write. It runs after the store
    // is found available, and its false, a value that reads back differently, gives the same error
    // as a missing store.
    if (!prefs.store().available() || !std::get<Write>(parsed)(prefs)) {
        return fail(kStoreFailure, tr("无法写入设置存储"));
    }
    return kSuccess;
}
