// A local danmaku file: both readers (the direct walk and the one over dictionaryWithXML) and
// the per-second table. Both readers must agree on every file the dictionary reader takes,
// except files with a NUL byte: there pugixml's in-place and copying loads may disagree on
// where the document ends (one refuses what the other reads up to the NUL). The player only
// ever uses the direct reader, so that is left as it is. Nor need they agree on a file that is
// not UTF-8 as a whole: the dictionary reader decodes each text node on its own, the direct
// reader an element's text at once, so a UTF-8 sequence split by markup (half before a CDATA
// section, half in it) is one character to one and two replacements to the other.
#include "danmaku/DanmakuManager.h"
#include "danmaku/LocalDanmakuReader.h"
#include "fuzz/FuzzSupport.h"
#include "support/TvlCategory.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const QByteArray input = fuzz::bytes(data, size);
    std::optional<std::vector<Comment>> direct = LocalDanmakuReader::commentsFromXML(input);
    const std::optional<QVariantMap> dictionary = TvlCategory::dictionaryWithXML(input);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(input);
    if (dictionary && !input.contains('\0') && !utf8.hasError()) {
        if (!direct) {
            fuzz::fail("the dictionary reader took a file the direct reader refused");
        }
        const std::vector<Comment> viaDictionary = LocalDanmakuReader::commentsFromDictionary(*dictionary);
        if (viaDictionary.size() != direct->size()) {
            fuzz::fail("the readers found different numbers of entries");
        }
        for (size_t i = 0; i < viaDictionary.size(); ++i) {
            const Comment& a = viaDictionary[i];
            const Comment& b = (*direct)[i];
            if (a.message != b.message || a.mode != b.mode || a.color != b.color ||
                !(a.time == b.time || (a.time != a.time && b.time != b.time))) {
                fuzz::fail("the readers read an entry differently");
            }
        }
    }
    if (direct) {
        size_t count = direct->size();
        const DanmakuTable table = DanmakuManager::shared().makeDanmakuTable(std::move(*direct));
        size_t kept = 0;
        for (const auto& [second, list] : table) {
            kept += list.size();
        }
        if (kept > count) {
            fuzz::fail("the table holds more entries than were read");
        }
    }
    return 0;
}
