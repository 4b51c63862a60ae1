#pragma once

#include <QString>
#include <QStringView>

// The form in which block rules and comment texts are compared: compatibility forms
// composed and unified (NFKC: "ＡＢＣ" becomes "ABC", a half-width katakana its full-width
// form), then letter case folded. Comments are mostly ASCII, CJK ideographs and kana,
// which are folded character by character; other text goes through Qt's normalisation.
class TextFolding {
public:
    static QString fold(QStringView text);
    // The same, with blanks at either end removed: two comments that read the same.
    static QString foldTrimmed(QStringView text);

    // For tests: whether the character is folded on its own, without normalisation, and
    // to what.
    static bool foldsAlone(char16_t c);
    static char16_t foldAlone(char16_t c);
};
