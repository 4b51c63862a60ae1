#include "danmaku/TextFolding.h"

namespace {

constexpr char16_t kFullWidthFirst = 0xFF01;  // "！", full-width forms of ASCII "!" to "~"
constexpr char16_t kFullWidthLast = 0xFF5E;
constexpr char16_t kFullWidthOffset = 0xFEE0;

char16_t lowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

}  // namespace

bool TextFolding::foldsAlone(char16_t c) {
    // Ranges whose characters have no compatibility form, no case and never compose with
    // a neighbour in the same ranges (the kana voicing marks U+3099 to U+309C, which do,
    // are left out), plus the full-width ASCII forms and the ideographic space.
    return c < 0x80 || (c >= kFullWidthFirst && c <= kFullWidthLast) || c == 0x3000 ||
           (c >= 0x3001 && c <= 0x3035) || (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E ||
           (c >= 0x30A1 && c <= 0x30FE) || (c >= 0x4E00 && c <= 0x9FFF);
}

char16_t TextFolding::foldAlone(char16_t c) {
    if (c >= kFullWidthFirst && c <= kFullWidthLast) {
        return lowerAscii(static_cast<char16_t>(c - kFullWidthOffset));
    }
    if (c == 0x3000) {
        return u' ';
    }
    return lowerAscii(c);
}

QString TextFolding::fold(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!foldsAlone(c)) {
            return text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
        }
        out[i] = foldAlone(c);
    }
    return folded;
}

QString TextFolding::foldTrimmed(QStringView text) {
    return fold(text).trimmed();
}
