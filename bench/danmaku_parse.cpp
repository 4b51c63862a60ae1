// Reading a local danmaku file of 100,000 entries into a DanmakuTable, against pugixml's
// own load_buffer of the same bytes measured in the same run.
//
//   bench_danmaku_parse [entries] [runs]
//
// Prints the median of each, their ratio (goal: parse <= 2x load_buffer), and, for a
// tenth of the entries, the reading through TvlCategory::dictionaryWithXML for comparison.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <pugixml.hpp>
#include <random>
#include <vector>

#include "danmaku/DanmakuManager.h"
#include "danmaku/LocalDanmakuReader.h"
#include "support/TvlCategory.h"

#include "CpuTiming.h"

namespace {

using bench::measure;
using bench::median;
using bench::now;

// A file as the service's export writes them: entries in time order over 24 minutes,
// mostly scrolling, some top and bottom, messages of Chinese and Latin text.
QByteArray makeDocument(int entries) {
    // The fixed seed gives the same bytes for the same number of entries, so runs of the benchmark
    // can be compared.
    std::mt19937 random(3);
    static const QString words = QStringLiteral("弹幕来了好看哈前方高能这是什么神作泪目草名场面");
    // These go into the XML as they stand, so "<3" has to be written escaped already; a bare "<"
    // would break the document.
    static const char* latin[] = {"awsl", "2333", "hhhhh", "nb", "yyds", "&lt;3", "wow", "lol"};
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><i><chatserver>chat.example</chatserver>"
        "<chatid>1</chatid><mission>0</mission><maxlimit>100000</maxlimit>\n";
    for (int i = 0; i < entries; ++i) {
        // The random part, up to 0.999 s, exceeds the step between entries (0.0144 s at 100,000),
        // so time order holds only roughly.
        const double time = 1440.0 * i / entries + (random() % 1000) / 1000.0;
        const unsigned kind = random() % 20;
        const int mode = kind == 0 ? 4 : kind == 1 ? 5 : 1;
        // Three quarters of the entries are white (16777215), the rest any 24-bit colour.
        const unsigned color = random() % 4 ? 16777215u : random() % 16777216u;
        QString message;
        const int length = 2 + static_cast<int>(random() % 14);
        for (int c = 0; c < length; ++c) {
            message += words[static_cast<int>(random() % words.size())];
        }
        QByteArray text = message.toUtf8();
        if (random() % 3 == 0) {
            text += latin[random() % std::size(latin)];
        }
        // Eight fields separated by commas. The last one needs LL arithmetic, being beyond 32
        // bits.
        xml += "<d p=\"" + QByteArray::number(time, 'f', 5) + "," + QByteArray::number(mode) + ",25," +
               QByteArray::number(color) + "," + QByteArray::number(1600000000 + i) + ",0," +
               QByteArray::number(static_cast<unsigned>(random()), 16) + "," +
               QByteArray::number(40000000000LL + i) + "\">" + text + "</d>\n";
    }
    xml += "</i>\n";
    return xml;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;

    // Deletes the folder when main returns, so it has to outlive every pass that opens the file.
    QTemporaryDir folder;
    const QByteArray xml = makeDocument(entries);
    const QString path = folder.filePath(QStringLiteral("danmaku.xml"));
    {
        // The file is closed at the end of this block, which flushes it; otherwise the parser
        // could open the path before all the bytes are there.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QUrl url = QUrl::fromLocalFile(path);

    size_t checksum = 0;
    // Parses from memory, so no file reading is included, but freeing the document is, as it ends
    // within the timed call.
    const double load = measure(runs, [&] {
        pugi::xml_document doc;
        checksum += doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size())) ? 1 : 0;
    });
    size_t tableEntries = 0;
    std::vector<double> parseSamples;
    // Written out instead of using measure, so that the clock stops before the table is freed and
    // the single samples stay at hand.
    for (int i = 0; i < runs; ++i) {
        const double start = now();
        const Result<DanmakuTable> table = DanmakuManager::shared().parseLocalDanmaku(url);
        parseSamples.push_back(now() - start);
        // Freeing the table is not part of reading it.
        tableEntries = 0;
        for (const auto& [second, list] : table.value()) {
            tableEntries += list.size();
        }
    }
    const double parse = median(parseSamples);
    // CPU time covers copying the bytes but not waiting for a disk.
    const double readOnly = measure(runs, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        checksum += static_cast<size_t>(file.readAll().size());
    });

    std::printf("danmaku parse: %d entries, %.1f MB of XML, median of %d runs, thread CPU time\n", entries,
                static_cast<double>(xml.size()) / 1e6, runs);
    std::printf("pugixml load_buffer (reference):     %8.2f ms\n", load);
    std::printf(
        "parseLocalDanmaku (file to table):   %8.2f ms  = %.2fx load_buffer (goal <= 2x), %zu entries\n",
        parse, parse / load, tableEntries);
    // Still the first run, since median sorts a copy of its own.
    std::printf("  its first run (a fresh heap):      %8.2f ms\n", parseSamples.front());
    std::printf("  of which reading the file:         %8.2f ms\n", readOnly);

    // Being set is enough, whatever the value.
    if (qEnvironmentVariableIsSet("TOVALU_BENCH_NO_DICTIONARY")) {
        return 0;
    }
    // The dictionary route, on a tenth of the entries: it builds a QVariantMap per element.
    const int small = std::max(1, entries / 10);
    // Not the first tenth of the large document: the times again spread over the full 24 minutes.
    const QByteArray smallXml = makeDocument(small);
    // A reference of its own, as the ratios below must compare work on the same bytes.
    const double smallLoad = measure(3, [&] {
        pugi::xml_document doc;
        checksum += doc.load_buffer(smallXml.constData(), static_cast<size_t>(smallXml.size())) ? 1 : 0;
    });
    const double viaDictionary = measure(3, [&] {
        const auto dictionary = TvlCategory::dictionaryWithXML(smallXml);
        checksum += DanmakuManager::shared()
                        .makeDanmakuTable(LocalDanmakuReader::commentsFromDictionary(*dictionary))
                        .size();
    });
    // Starts from the same bytes in memory and ends in the same makeDanmakuTable as the dictionary
    // route, so the two differ in how they get the comments. Unlike the main figure, it leaves out
    // the file and counts freeing the table.
    const double direct = measure(3, [&] {
        checksum +=
            DanmakuManager::shared().makeDanmakuTable(*LocalDanmakuReader::commentsFromXML(smallXml)).size();
    });
    std::printf("\n%d entries: via dictionaryWithXML %.2f ms (%.1fx load_buffer), direct %.2f ms (%.2fx)\n",
                small, viaDictionary, viaDictionary / smallLoad, direct, direct / smallLoad);
    std::printf("(checksum %zu)\n", checksum);
    return 0;
}
