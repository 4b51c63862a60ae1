// When a text subtitle file's lines are on screen, from the file's own cue times.
#include <gtest/gtest.h>

#include "media/SubtitleCues.h"

using Spans = std::vector<SubtitleCues::Span>;

// Each row goes through SubtitleCues::parse, and the result is compared with spans in seconds, in
// order of start time. Cues that overlap or touch come back as one span: 10 to 12.5 and 11 to 14
// give the single span 10 to 14.
TEST(SubtitleCues, ReadsTheCueTimesOfEachTextFormat) {
    struct Case {
        const char* what;
        QByteArray bytes;
        // An empty list is a different answer from none: the script with signs only does hold a
        // cue, but none that counts at the bottom, so parse must return a value with no spans in
        // it.
        std::optional<Spans> spans;  // none: no cue found
    };
    // The byte order mark stands in a literal of its own because a hex escape takes in every hex
    // digit after it: joined to the text, the cue number 1 would become part of the last escape.
    const Case cases[] = {
        {"SubRip, with a byte order mark and CRLF line ends",
         "\xEF\xBB\xBF"
         "1\r\n00:00:01,500 --> 00:00:03,000\r\nfirst\r\n\r\n2\r\n00:01:02,250 --> "
         "00:01:04,000\r\nsecond\r\n",
         Spans{{1.5, 3.0}, {62.25, 64.0}}},
        {"WebVTT: hours left out, cue settings after the end",
         "WEBVTT\n\n00:05.000 --> 00:07.500 line:0 align:start\nhello\n\n01:00:00.000 --> "
         "01:00:01.000\nlate\n",
         Spans{{5, 7.5}, {3600, 3601}}},
        {"ASS: the Format line names where Start and End stand; commas in the text",
         "[Script Info]\nTitle: x\n\n[V4+ Styles]\nFormat: Name, Fontname\nStyle: Default,Arial\n\n[Events]\n"
         "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
         "Dialogue: 0,0:00:10.00,0:00:12.50,Default,,0,0,0,,one, two, three\n"
         "Comment: 0,0:00:20.00,0:00:30.00,Default,,0,0,0,,not shown\n"
         "Dialogue: 0,0:00:11.00,0:00:14.00,Default,,0,0,0,,overlapping\n",
         Spans{{10, 14}}},
        {"SSA with its fields in another order",
         "[Events]\nFormat: Marked, End, Start, Style, Text\nDialogue: "
         "Marked=0,0:00:04.00,0:00:02.00,Default,x\n",
         Spans{{2, 4}}},
        {"touching cues merge; cues out of order are sorted",
         "00:00:05,000 --> 00:00:06,000\nb\n\n00:00:01,000 --> 00:00:05,000\na\n\n00:00:09,000 --> "
         "00:00:10,000\nc\n",
         Spans{{1, 6}, {9, 10}}},
        {"a cue that ends before it starts, or with a broken time, is passed over",
         "00:00:05,000 --> 00:00:04,000\nx\n\n00:0a:05,000 --> 00:00:09,000\ny\n\n5 --> 9\nz\n"
         "00:00:01,000 --> 00:00:02,000\nkept\n",
         Spans{{1, 2}}},
        {"ASS: lines placed or aligned off the bottom, as signs are, do not count",
         "[Script Info]\n[V4+ Styles]\nFormat: Name, Fontname, Alignment\nStyle: Default,Arial,2\n"
         "Style: Sign,Arial,8\n\n[Events]\nFormat: Layer, Start, End, Style, Text\n"
         "Dialogue: 0,0:00:01.00,0:00:02.00,Sign,a top sign\n"
         "Dialogue: 0,0:00:03.00,0:00:04.00,Default,{\\pos(320,50)}placed\n"
         "Dialogue: 0,0:00:05.00,0:00:06.00,Default,{\\an8}raised\n"
         "Dialogue: 0,0:00:07.00,0:00:08.00,Default,{\\move(1,2,3,4)}moving\n"
         "Dialogue: 0,0:00:09.00,0:00:10.00,Sign,{\\an2\\alpha&H00&}brought down\n"
         "Dialogue: 0,0:00:11.00,0:00:12.00,Default,{\\i1}spoken\n"
         "Dialogue: 0,0:00:13.00,0:00:14.00,Default,{\\a6}SSA top\n",
         Spans{{9, 10}, {11, 12}}},
        {"ASS with signs only: cues, none at the bottom",
         "[V4+ Styles]\nFormat: Name, Alignment\nStyle: Sign,7\n[Events]\n"
         "Format: Layer, Start, End, Style, Text\nDialogue: 0,0:00:01.00,0:00:02.00,Sign,sign\n",
         Spans{}},
        {"no cue at all", "just some text\nwith no times\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"an ASS script without events", "[Script Info]\nTitle: empty\n", std::nullopt},
        {"Dialogue lines before any Events section are not events",
         "[Script Info]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,x\n", std::nullopt},
        {"digits without end", "99999999999999:00:00,000 --> 00:00:01,000\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SubtitleCues> cues = SubtitleCues::parse(c.bytes);
        // Once both sides agree on having a value, the check of cues below covers c.spans too, so
        // neither is dereferenced empty. A failed ASSERT leaves the whole test, and the rows after
        // it do not run.
        ASSERT_EQ(cues.has_value(), c.spans.has_value());
        if (!cues) {
            continue;
        }
        // Equal sizes keep the indexing below within both lists.
        ASSERT_EQ(cues->spans().size(), c.spans->size());
        for (size_t i = 0; i < c.spans->size(); ++i) {
            // Times are doubles worked out from their parts, such as 1 minute and 2.25 seconds
            // giving 62.25, so they are compared with a tiny tolerance.
            EXPECT_NEAR(cues->spans()[i].first, (*c.spans)[i].first, 1e-9) << i;
            EXPECT_NEAR(cues->spans()[i].second, (*c.spans)[i].second, 1e-9) << i;
        }
    }
}

// The second argument is the lead in seconds: a span counts from its start less the lead up to,
// but not including, its end.
TEST(SubtitleCues, TellsWhetherALineIsShownOrComingWithinTheLead) {
    const auto cues =
        SubtitleCues::parse("00:00:02,000 --> 00:00:04,000\na\n\n00:00:10,000 --> 00:00:11,000\nb\n");
    ASSERT_TRUE(cues);
    EXPECT_FALSE(cues->isShown(0));
    EXPECT_FALSE(cues->isShown(1.5));
    // 1.5 + 0.6 = 2.1 is past the start at 2, while 1.5 alone is not.
    EXPECT_TRUE(cues->isShown(1.5, 0.6));  // coming
    EXPECT_TRUE(cues->isShown(2));
    EXPECT_TRUE(cues->isShown(3.99));
    EXPECT_FALSE(cues->isShown(4));
    // Between the cues: 8.5 + 1 = 9.5 falls short of 10, whereas 9.5 + 1 = 10.5 on the next line
    // reaches it.
    EXPECT_FALSE(cues->isShown(8.5, 1));
    EXPECT_TRUE(cues->isShown(9.5, 1));
    // The lead only looks ahead, so it does not keep a line on past its end.
    EXPECT_FALSE(cues->isShown(11, 1));
    EXPECT_FALSE(cues->isShown(1000, 1));
}
