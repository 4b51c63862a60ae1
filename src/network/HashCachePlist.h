#pragma once

#include <QByteArray>
#include <QString>
#include <map>

#include "support/Result.h"

// The file-hash cache's on-disk form: an XML property list whose top level is a dictionary of
// entries, each entry a dictionary of strings (the player writes {"hash": <md5>}).
//
// The bytes are read without libplist: it aborts the process on some malformed input (a
// binary list with a NUL inside a UTF-16 key or string), and this file is read for every
// file opened. Binary lists and every other shape are refused as a whole; the player only
// ever writes this one.
class HashCachePlist {
public:
    using Fields = std::map<QString, QString>;
    using Entries = std::map<QString, Fields>;

    static inline const QString errorDomain = QStringLiteral("HashCachePlist");

    // The entries, or an error saying why the bytes are not a hash cache. Empty bytes are an
    // empty cache. Of two entries or fields under one key, the last counts.
    static Result<Entries> parse(const QByteArray& bytes);

    // The XML property list of the entries.
    static QByteArray serialize(const Entries& entries);
};
