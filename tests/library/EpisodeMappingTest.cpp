// Which episode each file of a folder gets when the user re-matches the folder to an anime.
#include <gtest/gtest.h>

#include "library/EpisodeMapping.h"

namespace {

using File = EpisodeMapping::FileEntry;
using Episode = EpisodeMapping::Episode;

File regular(const char* name, std::optional<int> number) {
    return {QUrl::fromLocalFile(QStringLiteral("/anime/") + QString::fromUtf8(name)), number, false};
}
File special(const char* name, std::optional<int> number) {
    return {QUrl::fromLocalFile(QStringLiteral("/anime/") + QString::fromUtf8(name)), number, true};
}

// "file → episode id" per row, 0 for a file left as it was.
std::vector<std::pair<QString, qint64>> mapped(const QList<File>& files, const QList<Episode>& episodes) {
    std::vector<std::pair<QString, qint64>> out;
    for (const EpisodeMapping::Row& row : EpisodeMapping::map(files, episodes)) {
        out.emplace_back(row.url.fileName(), row.episode ? row.episode->episodeId : 0);
    }
    return out;
}

const QList<Episode> kTwelve = [] {
    QList<Episode> episodes;
    for (int i = 1; i <= 12; ++i) {
        episodes.append({100 + i, QStringLiteral("第%1话 标题").arg(i)});
    }
    episodes.append({201, QStringLiteral("SP1 总集篇")});
    episodes.append({202, QStringLiteral("SP2 未播出")});
    return episodes;
}();

struct Case {
    const char* what;
    QList<File> files;
    QList<Episode> episodes;
    std::vector<std::pair<QString, qint64>> expected;
};

}  // namespace

TEST(EpisodeMapping, MapsFilesByTheirNumbers) {
    const QList<Episode> cour2 = {{313, "第13话 再会"}, {314, "第14话 雨"}, {315, "第15话 终"}};
    const QList<Episode> unnumbered = {{401, "出航"}, {402, "灯塔"}};
    const QList<Episode> oneSpecial = {{501, "第1话"}, {502, "OVA"}};
    const Case cases[] = {
        // Gaps in the files leave the episodes between them alone; numbers are not positions.
        {"gaps",
         {regular("a-01", 1), regular("a-02", 2), regular("a-05", 5)},
         kTwelve,
         {{"a-01", 101}, {"a-02", 102}, {"a-05", 105}}},
        // Specials go to the specials by their own number, never to the regular episode 1.
        {"specials",
         {regular("a-01", 1), special("a-SP01", 1), special("a-SP02", 2)},
         kTwelve,
         {{"a-01", 101}, {"a-SP01", 201}, {"a-SP02", 202}}},
        // A file without a number is not guessed at: it keeps what it had.
        {"no number",
         {regular("a-01", 1), regular("making of", std::nullopt)},
         kTwelve,
         {{"a-01", 101}, {"making of", 0}}},
        // More files than the anime has episodes: the extra ones get none.
        {"more files",
         {regular("b-01", 1), regular("b-02", 2), regular("b-03", 3)},
         unnumbered,
         {{"b-01", 401}, {"b-02", 402}, {"b-03", 0}}},
        // Two releases of one episode both get it.
        {"duplicates",
         {regular("a-03 [720p]", 3), regular("a-03 [1080p]", 3)},
         kTwelve,
         {{"a-03 [720p]", 103}, {"a-03 [1080p]", 103}}},
        // A second cour numbered from 1 again lines up with episodes 13 on.
        {"split cour",
         {regular("c-01", 1), regular("c-02", 2), regular("c-03", 3)},
         cour2,
         {{"c-01", 313}, {"c-02", 314}, {"c-03", 315}}},
        // The same second cour numbered on from 13 needs no shift; 16 is not there.
        {"cour numbered on", {regular("c-13", 13), regular("c-16", 16)}, cour2, {{"c-13", 313}, {"c-16", 0}}},
        // An unnumbered special file takes the only special there is, and none of several.
        {"one special", {special("d-OVA", std::nullopt)}, oneSpecial, {{"d-OVA", 502}}},
        {"several specials", {special("a-SP", std::nullopt)}, kTwelve, {{"a-SP", 0}}},
        // Nothing to map to.
        {"no episodes", {regular("a-01", 1)}, {}, {{"a-01", 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mapped(c.files, c.episodes), c.expected) << c.what;
    }
}
