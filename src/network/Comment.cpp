#include "network/Comment.h"

Comment::Mode Comment::modeFromCode(qint64 code) {
    switch (code) {
        case 4:
            return Mode::bottom;
        case 5:
            return Mode::top;
        default:
            return Mode::normal;
    }
}

QColor Comment::colorFromCode(qint64 code) {
    const int red = static_cast<int>((code >> 16) & 0xFF);
    const int green = static_cast<int>((code >> 8) & 0xFF);
    const int blue = static_cast<int>(code & 0xFF);
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}
