#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <type_traits>

// The program's single door to its persistent key-value store: typed values under string
// keys in one SQLite database (one table, each value kept in its own kind), WAL journal and
// a busy timeout so that two running players never fail each other.
//
// An unavailable store (folder cannot be made, file unreadable) reads absent and writes false.
// A file that is not a database is moved aside as "<name>.corrupt-<timestamp>" with one
// diagnostic line, and a fresh store takes its place.
//
// It says what changed: written() after each write or removal through it, changedElsewhere()
// when it was reopened or, once watchOtherWriters() was called, when another connection to the
// same file (another player, tovalu-prefs) committed a change.
class Store : public QObject {
    Q_OBJECT

public:
    // The process-wide store in defaultDirectory(), made on first use.
    static Store& shared();

    // The folder the shared store lives in: the app's data folder / directoryName().
    static QString defaultDirectory();
    // The name of that folder ("store"); folder listings leave it out.
    static QString directoryName();

    // A store whose database lies in the given folder (tests and tools).
    explicit Store(const QString& directory);
    ~Store() override;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool available() const;
    // Closes the database and opens it again from its folder: a fresh store when the file was
    // removed in between (a new profile under a long-running process, as between test cases).
    void reopen();

    // Generic write: double, float, string, integer, boolean, byte block, in that order;
    // any other type writes nothing and gives false.
    template <class T>
    bool setValue(const T& value, const QString& key);
    // Generic read of one of the six kinds (anything else does not compile).
    template <class T>
    std::optional<T> value(const QString& key);

    bool setDouble(double value, const QString& key);
    std::optional<double> doubleValue(const QString& key);
    bool setFloat(float value, const QString& key);
    std::optional<float> floatValue(const QString& key);
    // Written as a signed 32-bit value, read back as 64-bit.
    bool setInt(qint64 value, const QString& key);
    std::optional<qint64> intValue(const QString& key);
    bool setBool(bool value, const QString& key);
    std::optional<bool> boolValue(const QString& key);
    bool setString(const QString& value, const QString& key);
    std::optional<QString> stringValue(const QString& key);
    bool setData(const QByteArray& value, const QString& key);
    std::optional<QByteArray> dataValue(const QString& key);
    bool contains(const QString& key);
    void remove(const QString& key);
    // The keys that begin with the prefix, in order (an index range, not a scan).
    QStringList keysWithPrefix(const QString& prefix);
    // Moves the value, of whatever kind, to another key, replacing what that key held.
    bool renameKey(const QString& from, const QString& to);

    // How many times a value was looked up in the database (reads and contains), for the
    // benchmarks and tests that show a path reads nothing. Looks for other writers read no value
    // and are not counted.
    quint64 readCount() const;

    // Raises changedElsewhere() when another connection committed a change since the store last
    // looked. Reads one counter that SQLite keeps in shared memory, no value: cheap enough to do
    // before using a value kept in memory, so that such a value is never older than the file.
    void checkOtherWriters();
    // Also looks from the event loop of this object's thread, whenever the database file or its
    // journal changes, so that a change elsewhere is announced without anyone reading.
    void watchOtherWriters();

signals:
    // A successful write or removal of `key` through this store.
    void written(const QString& key);
    // Any value may differ from what was read before: the store was reopened, or another
    // connection committed a change.
    void changedElsewhere();

private:
    void followFiles();
    // Raises written(key) when the write succeeded; gives whether it did.
    bool announce(const QString& key, bool ok);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

template <class T>
bool Store::setValue(const T& value, const QString& key) {
    if constexpr (std::is_same_v<T, double>) {
        return setDouble(value, key);
    } else if constexpr (std::is_same_v<T, float>) {
        return setFloat(value, key);
    } else if constexpr (std::is_convertible_v<T, QString> && !std::is_arithmetic_v<T> &&
                         !std::is_same_v<T, QByteArray>) {
        // QByteArray converts to QString implicitly; bytes must stay bytes.
        return setString(QString(value), key);
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        return setInt(static_cast<qint64>(value), key);
    } else if constexpr (std::is_same_v<T, bool>) {
        return setBool(value, key);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return setData(value, key);
    } else {
        return false;
    }
}

template <class T>
std::optional<T> Store::value(const QString& key) {
    if constexpr (std::is_same_v<T, double>) {
        return doubleValue(key);
    } else if constexpr (std::is_same_v<T, float>) {
        return floatValue(key);
    } else if constexpr (std::is_same_v<T, QString>) {
        return stringValue(key);
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        auto v = intValue(key);
        return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
    } else if constexpr (std::is_same_v<T, bool>) {
        return boolValue(key);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return dataValue(key);
    } else {
        static_assert(sizeof(T) == 0, "Store::value: only the six stored kinds may be requested");
    }
}
