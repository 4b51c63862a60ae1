/*
 * Converts the line to the local 8-bit encoding and flushes after each write.
 */
#include "support/Diagnostic.h"

#include <cstdio>

void writeDiagnostic(const QLoggingCategory& category, const QString& line) {
    if (!category.isWarningEnabled()) {
        return;
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}
