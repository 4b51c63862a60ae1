#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <optional>

#include "files/ReleaseName.h"

TEST(ReleaseNameTest, ReadsTheShowAndEpisodeFromReleaseNames) {
    struct Case {
        QString fileName;
        QString animeName;
        std::optional<int> episode;
    };
    // clang-format off
    const QList<Case> cases = {
        // Group, dash, episode, then resolution and CRC tags.
        {"[Group] Show Name - 05 [1080p][ABCD1234].mkv", "Show Name", 5},
        // The CRC in parentheses, lower-case hex.
        {"[Group] Show Name - 05 (1080p) [abcd1234].mkv", "Show Name", 5},
        // A version tag on the episode.
        {"[Group] Show Name - 05v2 [720p].mkv", "Show Name", 5},
        // The last episode marked as such.
        {"[Group] Show Name - 12 END [1080p].mp4", "Show Name", 12},
        {"Show Name - 05 END.mkv", "Show Name", 5},
        // Codec and source tags in one bracket.
        {"[Group] Show Name - 05 [BDRip 1080p HEVC-10bit FLAC].mkv", "Show Name", 5},
        // Season and episode, dots for spaces, source tag with a dash.
        {"Show.Name.S01E03.1080p.WEB-DL.mkv", "Show Name", 3},
        {"Show.Name.S02E05.1080p.WEB-DL.AAC2.0.H.264-GROUP.mkv", "Show Name", 5},
        // The same with spaces and a year before the marker.
        {"Show Name 2019 S02E05 720p x264.mkv", "Show Name", 5},
        // Underscores for spaces.
        {"[Group]_Show_Name_-_05_[720p][ABCD1234].mkv", "Show Name", 5},
        // No tags at all: the trailing number is the episode.
        {"Show Name 05.mkv", "Show Name", 5},
        {"Show.Name.05.mkv", "Show Name", 5},
        // EP and E markers, with and without a space.
        {"Show Name EP05 [1080p].mp4", "Show Name", 5},
        {"Show Name E05.mkv", "Show Name", 5},
        {"Show Name Ep 07 [x265].mkv", "Show Name", 7},
        // Everything in brackets, Chinese fansub style: group, name, episode, tags.
        {"[Yoru Subs][Hoshikuzu no Tabibito][05][1080p][CHS].mp4", "Hoshikuzu no Tabibito", 5},
        // Two names: the first one, not the group.
        {"[Kumo Sub][星屑旅人][Hoshikuzu no Tabibito][05][WebRip][1080P][AVC 8bit][简日双语].mp4", "星屑旅人", 5},
        // Full-width brackets, a decoration, two names in one bracket (a file name cannot hold
        // "/", so groups write the full-width one), recruitment note.
        {"【夜行字幕组】★10月新番★[星屑旅人／Hoshikuzu no Tabibito][05][1080p][简日双语][招募翻译].mp4", "星屑旅人", 5},
        // Chinese episode markers, with a space, without one, and with Chinese numerals.
        {"星屑旅人 第05话.mp4", "星屑旅人", 5},
        {"星屑旅人第5集.mkv", "星屑旅人", 5},
        {"[Group] 星屑旅人 第十二话 [GB].mp4", "星屑旅人", 12},
        {"[Group][云上小镇][第二十五集][1080p].mp4", "云上小镇", 25},
        // Japanese title and marker, tags in parentheses with a pixel size.
        {"[Group] 星屑の旅人 第05話 (BD 1920x1080 HEVC FLAC).mkv", "星屑の旅人", 5},
        // Chinese title with a dash episode.
        {"[Group] 星屑旅人 - 05 [1080p][繁日内嵌].mp4", "星屑旅人", 5},
        // A year in parentheses before the episode.
        {"Show Name (2019) - 05 [1080p].mkv", "Show Name", 5},
        // Movie-like names: no episode, the year and tags left out.
        {"[Group] Movie Name (2019) [BDRip 1080p].mkv", "Movie Name", std::nullopt},
        {"Movie.Name.2016.1080p.BluRay.x264.mkv", "Movie Name", std::nullopt},
        {"Movie Name.mkv", "Movie Name", std::nullopt},
        // A dash inside the title stays; the one before the number marks the episode.
        {"[Group] Kage - A Story of Another Sky - 05 [1080p].mkv", "Kage - A Story of Another Sky", 5},
        // A number inside the title; the dash marks the episode.
        {"[Group] Robo Club 100 - 05 [1080p].mkv", "Robo Club 100", 5},
        // A title that is only a number.
        {"[Group] 42 - 05 [1080p].mkv", "42", 5},
        // The episode's own title after the number is not the show's.
        {"Show Name - 05 - The Episode Title [1080p].mkv", "Show Name", 5},
        // Episode 0.
        {"[Group] Show Name - 00 [1080p].mkv", "Show Name", 0},
        // A name with a dot inside and spaces elsewhere keeps its dot.
        {"[Group] Mr. Lantern - 05 [1080p].mkv", "Mr. Lantern", 5},
        // The episode in a bracket after free text.
        {"[Group] Show Name [05][BIG5][1080p].mp4", "Show Name", 5},
        // No group: the leading bracket is the name when nothing else is.
        {"[Show Name][05][1080p].mkv", "Show Name", 5},
        // A path in front of the name.
        {"/home/user/Anime/Show Name/[Group] Show Name - 05 [1080p].mkv", "Show Name", 5},
        // An unclosed bracket stays text.
        {"[Group Show Name - 05.mkv", "[Group Show Name", 5},
        // Tags only: the stem itself, so that the field is never empty.
        {"[1080p].mkv", "[1080p]", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        const ReleaseName name = ReleaseName::parse(c.fileName);
        EXPECT_EQ(name.animeName, c.animeName) << c.fileName.toStdString();
        EXPECT_EQ(name.episode, c.episode) << c.fileName.toStdString();
    }
}
