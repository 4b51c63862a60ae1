#pragma once

#include <QColor>
#include <QString>

// One danmaku entry, from the service or from a local danmaku file.
struct Comment {
    enum class Mode { normal = 1, bottom = 4, top = 5 };

    Mode mode = Mode::normal;
    double time = 0;  // seconds from the start of the video
    QColor color = QColor::fromRgbF(1, 1, 1, 1);
    QString message;
    qint64 id = 0;
    QString userId;
    QString source;
    QString p;

    // The mode for a code of the source data: 4 bottom, 5 top, anything else normal.
    static Mode modeFromCode(qint64 code);
    // 0xRRGGBB as a colour (alpha 1); bits above the lowest 24 are ignored.
    static QColor colorFromCode(qint64 code);

    // Sets time, mode, colour, source and user id from a "p" text of the form
    // "time,mode,colour,[source]userId" (parts beyond the fourth are ignored).
    void applyP(const QString& pText);
};
