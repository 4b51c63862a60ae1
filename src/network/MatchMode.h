#pragma once

#include <QString>

// What the service matches a file on; sent as text.
enum class MatchMode {
    hashAndFileName,
    fileNameOnly,
    hashOnly,
};

QString text(MatchMode mode);
