#include "network/UpdateDecision.h"

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digit run starting at index, without its leading zeros; index moves past the run.
QStringView digitRun(const QString& text, qsizetype& index) {
    const qsizetype start = index;
    while (index < text.size() && isDigit(text.at(index))) {
        ++index;
    }
    QStringView run = QStringView(text).mid(start, index - start);
    while (run.size() > 1 && run.front() == QLatin1Char('0')) {
        run = run.mid(1);
    }
    return run;
}

}  // namespace

int UpdateDecision::compareVersions(const QString& lhs, const QString& rhs) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < lhs.size() && j < rhs.size()) {
        if (isDigit(lhs.at(i)) && isDigit(rhs.at(j))) {
            // Runs of any length: without leading zeros the longer run is the larger
            // number, and runs of equal length compare digit by digit.
            const QStringView a = digitRun(lhs, i);
            const QStringView b = digitRun(rhs, j);
            if (a.size() != b.size()) {
                return a.size() < b.size() ? -1 : 1;
            }
            const int order = a.compare(b);
            if (order != 0) {
                return order < 0 ? -1 : 1;
            }
            continue;
        }
        const char16_t a = lhs.at(i).unicode();
        const char16_t b = rhs.at(j).unicode();
        if (a != b) {
            return a < b ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < lhs.size()) {
        return 1;
    }
    if (j < rhs.size()) {
        return -1;
    }
    return 0;
}

bool UpdateDecision::shouldAnnounce(const Response<UpdateInfo>& response, const QString& runningBuildVersion,
                                    const QString& lastUpdateVersion) {
    if (!response.result) {
        return false;
    }
    if (runningBuildVersion.isEmpty()) {
        return false;
    }
    const QString& version = response.result->version;
    if (compareVersions(version, runningBuildVersion) <= 0) {
        return false;
    }
    return version != lastUpdateVersion;
}
