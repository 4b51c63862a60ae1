#pragma once

#include <QLoggingCategory>
#include <QString>

// One diagnostic line on the standard error, written as it is (no category prefix, so the
// lines keep the text people and scripts know), and only while the subsystem's category lets
// warnings through: QT_LOGGING_RULES="tovalu.storage.warning=false" silences the storage's.
void writeDiagnostic(const QLoggingCategory& category, const QString& line);
