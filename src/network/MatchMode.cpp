/*
 * Gives each match mode the text that the match request carries as its matchMode member.
 */
#include "network/MatchMode.h"

QString text(MatchMode mode) {
    switch (mode) {
        case MatchMode::fileNameOnly:
            return QStringLiteral("fileNameOnly");
        case MatchMode::hashOnly:
            return QStringLiteral("hashOnly");
        case MatchMode::hashAndFileName:
            break;
    }
    return QStringLiteral("hashAndFileName");
}
