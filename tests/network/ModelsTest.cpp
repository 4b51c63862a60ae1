/*
 * Turns literal JSON and text into the typed values of the network layer and checks each member,
 * without sending a request. The JSON goes through a small helper to the decoders for comments,
 * matches, searches and update data, and their results come back in a response that can hold a
 * result, an error or both. The rule that runs through the decoding tests is leniency: a missing
 * or mistyped member keeps its default, while a top-level value that is not an object is refused.
 * The remaining tests cover the parser, the base address and the text form of parameters. Each
 * test builds its own input, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "network/CommentCollection.h"
#include "network/JsonReader.h"
#include "network/Match.h"
#include "network/NetworkManager.h"
#include "network/Response.h"
#include "network/Search.h"
#include "network/UpdateInfo.h"

namespace {

// Parses a literal for the decoders. EXPECT is used because ASSERT can't be used in a function
// that returns a value; after a failure the test goes on with a null value, and the printed text
// shows which literal was bad.
QJsonValue json(const char* text) {
    const Result<QJsonValue> parsed = JsonReader::parse(QByteArray(text));
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? parsed.value() : QJsonValue();
}

// One row of the table below: the text given to applyP() and the five members a new comment must
// have afterwards.
struct PCase {
    const char* p;
    double time;
    Comment::Mode mode;
    QColor color;
    const char* source;
    const char* userId;
};

}  // namespace

TEST(CommentP, PartsAreReadAsListed) {
    const QColor white = QColor::fromRgbF(1, 1, 1, 1);
    const QColor black = QColor::fromRgbF(0, 0, 0, 1);
    // The parts are time, mode, colour and sender. Mode 4 is bottom, 5 is top, and the others
    // here, such as 9, are normal. The colour is red * 65536 + green * 256 + blue, so 16711680 is
    // red and 65280 green. A missing colour stays white, but an unreadable or overflowing one
    // counts as 0, black. Blanks are not trimmed: " 4" gives time 0 and " 5" gives normal. The
    // sender is split at "]" and needs exactly two pieces: "src]id" works even without "[", while
    // "[a]b]c" has three and is ignored. Parts after the fourth are ignored.
    const PCase cases[] = {
        {"12.5,1,16777215,[tucao]u42", 12.5, Comment::Mode::normal, white, "tucao", "u42"},
        {"3,5,255", 3, Comment::Mode::top, QColor::fromRgbF(0, 0, 1, 1), "", ""},
        {"3,4", 3, Comment::Mode::bottom, white, "", ""},
        {"3,2,0", 3, Comment::Mode::normal, black, "", ""},
        {"3,3,16711680", 3, Comment::Mode::normal, QColor::fromRgbF(1, 0, 0, 1), "", ""},
        {"x,9,y,nobracket", 0, Comment::Mode::normal, black, "", ""},
        {"3,1,65280,[a]b]c", 3, Comment::Mode::normal, QColor::fromRgbF(0, 1, 0, 1), "", ""},
        {" 4,1", 0, Comment::Mode::normal, white, "", ""},
        {"4, 5", 4, Comment::Mode::normal, white, "", ""},
        {"", 0, Comment::Mode::normal, white, "", ""},
        {"7.25", 7.25, Comment::Mode::normal, white, "", ""},
        {"inf,5", 0, Comment::Mode::top, white, "", ""},
        {"1e2,4,99999999999999999999", 100, Comment::Mode::bottom, black, "", ""},
        {"2,1,16777215,[[x]]y", 2, Comment::Mode::normal, white, "", ""},
        {"2,1,16777215,src]id,fifth,sixth", 2, Comment::Mode::normal, white, "src", "id"},
        {"2,1,16777215,[]", 2, Comment::Mode::normal, white, "", ""},
    };
    for (const PCase& c : cases) {
        // A new comment for each row, because applyP() leaves alone what the text doesn't carry
        // and values from the row before would show through.
        Comment comment;
        comment.applyP(QString::fromUtf8(c.p));
        SCOPED_TRACE(c.p);
        EXPECT_DOUBLE_EQ(comment.time, c.time);
        EXPECT_EQ(comment.mode, c.mode);
        // Compared as 8-bit channels, so it doesn't matter how either colour was constructed.
        EXPECT_EQ(comment.color.rgba(), c.color.rgba());
        EXPECT_EQ(comment.source, QString::fromUtf8(c.source));
        EXPECT_EQ(comment.userId, QString::fromUtf8(c.userId));
    }
}

TEST(CommentP, SenderPartWithoutTwoPiecesKeepsMembersReadBefore) {
    // The plain members are read first and "p" is applied on top of them. Its sender part "[a]b]c"
    // has three pieces instead of two, so the userId and source from the JSON survive.
    const Comment kept = CommentCollection::commentFromJson(
        json(R"({"p": "1,1,0,[a]b]c", "userId": "from-json", "source": "src-json", "mode": 5, "time": 9})")
            .toObject());
    EXPECT_EQ(kept.userId, "from-json");
    EXPECT_EQ(kept.source, "src-json");
    // "p" overrides what it carries: time always, mode with a second part.
    EXPECT_DOUBLE_EQ(kept.time, 1);
    // Mode 5 from the JSON has given way to the 1 in "p".
    EXPECT_EQ(kept.mode, Comment::Mode::normal);

    const Comment onlyTime =
        CommentCollection::commentFromJson(json(R"({"p": "2.5", "mode": 4, "time": 9})").toObject());
    EXPECT_DOUBLE_EQ(onlyTime.time, 2.5);
    // "2.5" has no second part, so mode 4 from the JSON stays in force, while the time changes
    // from 9 to 2.5.
    EXPECT_EQ(onlyTime.mode, Comment::Mode::bottom);
}

TEST(CommentCollectionDecoding, MappedKeysAndDefaults) {
    // Three entries: a complete one with an extra key, one with mistyped members, and one that is
    // no object at all.
    const Response<CommentCollection> response = Response<CommentCollection>::decode(json(R"({
        "count": 3,
        "comments": [
            {"cid": 77, "p": "12.5,5,255,[s]u", "m": "你好", "extra": true},
            {"cid": "not a number", "m": 5},
            "not an object"
        ]})"));
    ASSERT_TRUE(response.result);
    EXPECT_FALSE(response.error);
    // The text entry is dropped and the other two stay. The "count" of 3 has no influence on the
    // size of the list.
    ASSERT_EQ(response.result->collection.size(), 2);
    const Comment& first = response.result->collection.at(0);
    // The short wire names are mapped: "cid" becomes id and "m" becomes message. "p" is kept as
    // text and also taken apart, which is where the mode comes from.
    EXPECT_EQ(first.id, 77);
    EXPECT_EQ(first.message, "你好");
    EXPECT_EQ(first.p, "12.5,5,255,[s]u");
    EXPECT_EQ(first.mode, Comment::Mode::top);
    const Comment& second = response.result->collection.at(1);
    // Mistyped members don't cost the whole entry: a text as id gives 0, a number as message gives
    // an empty text, and without "p" the colour stays white.
    EXPECT_EQ(second.id, 0);
    EXPECT_TRUE(second.message.isEmpty());
    EXPECT_EQ(second.color.rgba(), QColor::fromRgbF(1, 1, 1, 1).rgba());

    // An object without "comments" is a valid answer with no comments, so there is still a result
    // to dereference.
    EXPECT_TRUE(Response<CommentCollection>::decode(json("{}")).result->collection.isEmpty());
}

TEST(ResponseDecoding, EnvelopeCases) {
    // An array can't carry the members of an envelope, so there is an error and no result at all.
    const Response<MatchCollection> array = Response<MatchCollection>::decode(json("[1, 2]"));
    EXPECT_FALSE(array.result);
    ASSERT_TRUE(array.error);
    EXPECT_EQ(array.error->description(), "数据格式错误");
    EXPECT_EQ(array.error->domain(), NetworkError::domain);

    // JSON null is refused like the other scalars and not taken for an empty answer.
    for (const char* scalar : {"\"text\"", "12", "null", "true"}) {
        const Response<MatchCollection> r = Response<MatchCollection>::decode(json(scalar));
        EXPECT_FALSE(r.result) << scalar;
        EXPECT_TRUE(r.error && r.error->is(NetworkError::domain, NetworkError::dataFormat)) << scalar;
    }

    // Code 0 means success: no error is set, and the result holds just its defaults.
    const Response<MatchCollection> onlyCode = Response<MatchCollection>::decode(json(R"({"code": 0})"));
    ASSERT_TRUE(onlyCode.result);
    EXPECT_FALSE(onlyCode.error);
    EXPECT_FALSE(onlyCode.result->isMatched);
    EXPECT_TRUE(onlyCode.result->collection.isEmpty());

    // Any code other than 0 here sets the error, yet the rest is still decoded. Result and error
    // are then both present, so a caller that looks only at the result would miss the refusal.
    const Response<MatchCollection> refused = Response<MatchCollection>::decode(json(
        R"({"code": 403, "message": "请求过于频繁", "isMatched": true, "matches": [{"episodeId": 5}]})"));
    ASSERT_TRUE(refused.result);
    EXPECT_TRUE(refused.result->isMatched);
    ASSERT_EQ(refused.result->collection.size(), 1);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain(), ResponseError::domain);
    EXPECT_EQ(refused.error->code(), 403);
    EXPECT_EQ(refused.error->description(), "请求过于频繁");

    // Negative codes are errors too, and a missing message leaves the description empty, so
    // whoever shows it must be ready for that.
    const Response<MatchCollection> noMessage = Response<MatchCollection>::decode(json(R"({"code": -1})"));
    ASSERT_TRUE(noMessage.error);
    EXPECT_TRUE(noMessage.error->description().isEmpty());
}

TEST(ResponseDecoding, MatchFieldsMistypedOrMissingKeepDefaults) {
    // The second entry has the right keys with wrong types, and the third has nothing but a type.
    const Response<MatchCollection> r = Response<MatchCollection>::decode(json(R"({
        "isMatched": "yes",
        "matches": [
            {"episodeId": 101, "animeId": 7, "animeTitle": "星", "episodeTitle": "第1话", "type": "tvseries",
             "typeDescription": "TV动画", "shift": -3, "unknownKey": [1]},
            {"episodeId": "101", "animeId": 1.5, "animeTitle": 3, "type": "TVSeries", "shift": null},
            {"type": "jpdrama"}
        ]})"));
    ASSERT_TRUE(r.result);
    // The text "yes" is not a boolean and isn't converted, so the default of false stays.
    EXPECT_FALSE(r.result->isMatched);
    ASSERT_EQ(r.result->collection.size(), 3);
    const Match& full = r.result->collection.at(0);
    EXPECT_EQ(full.episodeId, 101);
    EXPECT_EQ(full.animeId, 7);
    EXPECT_EQ(full.animeTitle, "星");
    EXPECT_EQ(full.episodeTitle, "第1话");
    EXPECT_EQ(full.type, EpisodeType::tvSeries);
    EXPECT_EQ(full.typeDescription, "TV动画");
    EXPECT_EQ(full.shift, -3);
    const Match& mistyped = r.result->collection.at(1);
    // Numbers aren't coerced: the text "101" does not become 101, and 1.5 is not cut down to 1.
    // Both members stay at 0.
    EXPECT_EQ(mistyped.episodeId, 0);
    EXPECT_EQ(mistyped.animeId, 0);
    EXPECT_TRUE(mistyped.animeTitle.isEmpty());
    // The type text is case-sensitive: "tvseries" is known, "TVSeries" is not.
    EXPECT_EQ(mistyped.type, EpisodeType::unknown);
    EXPECT_EQ(r.result->collection.at(2).type, EpisodeType::jpDrama);
}

TEST(EpisodeTypeText, EveryWireTextRoundTrips) {
    // The list is kept by hand, so a new episode type has to be added here to be covered.
    for (EpisodeType type :
         {EpisodeType::tvSeries, EpisodeType::tvSpecial, EpisodeType::ova, EpisodeType::movie,
          EpisodeType::musicvideo, EpisodeType::web, EpisodeType::other, EpisodeType::jpMovie,
          EpisodeType::jpDrama, EpisodeType::unknown}) {
        EXPECT_EQ(episodeTypeFromText(text(type)), type) << text(type).toStdString();
    }
    // The round trip alone would still pass if both directions changed together. Fixed texts like
    // this one pin what is actually written and read.
    EXPECT_EQ(text(EpisodeType::jpMovie), "jpmovie");
    EXPECT_EQ(episodeTypeFromText("Movie"), EpisodeType::unknown);
    EXPECT_EQ(episodeTypeFromText(""), EpisodeType::unknown);
    // These texts are sent to the service as matchMode, so renaming an enumerator must not change
    // them.
    EXPECT_EQ(text(MatchMode::hashAndFileName), "hashAndFileName");
    EXPECT_EQ(text(MatchMode::fileNameOnly), "fileNameOnly");
    EXPECT_EQ(text(MatchMode::hashOnly), "hashOnly");
}

TEST(SearchDecoding, AnimesWithEpisodes) {
    // The second episode has no title, and the second anime has an unknown type and an empty
    // episode list. Neither may be dropped for it.
    const Response<SearchResult> r = Response<SearchResult>::decode(json(R"({
        "hasMore": true,
        "animes": [
            {"animeId": 3, "animeTitle": "A", "type": "ova", "typeDescription": "OVA",
             "episodes": [{"episodeId": 31, "episodeTitle": "e1"}, {"episodeId": 32}]},
            {"animeId": 4, "animeTitle": "B", "type": "no such type", "episodes": []}
        ]})"));
    ASSERT_TRUE(r.result);
    EXPECT_TRUE(r.result->hasMore);
    ASSERT_EQ(r.result->collection.size(), 2);
    const SearchCollection& a = r.result->collection.at(0);
    EXPECT_EQ(a.animeId, 3);
    EXPECT_EQ(a.type, EpisodeType::ova);
    EXPECT_EQ(a.typeDescription, "OVA");
    ASSERT_EQ(a.collection.size(), 2);
    EXPECT_EQ(a.collection.at(0).id, 31);
    EXPECT_EQ(a.collection.at(0).episodeTitle, "e1");
    EXPECT_TRUE(a.collection.at(1).episodeTitle.isEmpty());
    // An unfamiliar type becomes unknown and the anime stays in the result, so a type added by the
    // service doesn't hide anything.
    EXPECT_EQ(r.result->collection.at(1).type, EpisodeType::unknown);
    EXPECT_TRUE(r.result->collection.at(1).collection.isEmpty());
    EXPECT_TRUE(Response<SearchResult>::decode(json("{}")).result->collection.isEmpty());
}

TEST(UpdateInfoDecoding, FieldsByOwnName) {
    const Response<UpdateInfo> r = Response<UpdateInfo>::decode(json(
        R"({"url": "https://example.org/dl", "version": "121", "shortVersion": "1.2.1", "desc": "修复",
            "hash": "abc", "forceUpdate": true})"));
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.result->url, "https://example.org/dl");
    EXPECT_EQ(r.result->version, "121");
    EXPECT_EQ(r.result->shortVersion, "1.2.1");
    EXPECT_EQ(r.result->desc, "修复");
    EXPECT_EQ(r.result->hash, "abc");
    EXPECT_TRUE(r.result->forceUpdate);
    // This must come from the version member: the short version reads 1.2.1 and does not contain
    // "121".
    EXPECT_TRUE(r.description().contains("version: 121"));
}

TEST(JsonParsing, AnyTopLevelValueButNotGarbage) {
    // Blanks around the value are allowed, and the top level may be a plain scalar. Refusing
    // scalars is left to the response decoding.
    EXPECT_EQ(JsonReader::parse("  42 ").value().toInteger(), 42);
    EXPECT_EQ(JsonReader::parse("\"x\"").value().toString(), "x");
    EXPECT_TRUE(JsonReader::parse("null").value().isNull());
    // Besides empty and blank input this covers a web page in place of JSON, text after a complete
    // value, two values without an array around them, and brackets that are unclosed or reversed.
    for (const char* bad : {"", "   ", "<html>", "{\"a\":1} x", "1,2", "[1", "]["}) {
        const Result<QJsonValue> parsed = JsonReader::parse(QByteArray(bad));
        ASSERT_FALSE(parsed.ok()) << bad;
        EXPECT_EQ(parsed.error().domain(), NetworkError::parseDomain) << bad;
        EXPECT_FALSE(parsed.error().description().isEmpty()) << bad;
    }
}

TEST(BaseAddress, OneSlashBeforeApiV2) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.org", "https://example.org/api/v2"},
        {"https://example.org/", "https://example.org/api/v2"},
        {"http://127.0.0.1:8080/base", "http://127.0.0.1:8080/base/api/v2"},
        {"http://127.0.0.1:8080/base/", "http://127.0.0.1:8080/base/api/v2"},
        {"", ""},
        {"example.org", ""},
        {"http://", ""},
        {"http:// bad host", ""},
        {"file:///tmp", ""},
    };
    for (const auto& [host, base] : cases) {
        EXPECT_EQ(NetworkManager::baseAddress(QString::fromUtf8(host)), QString::fromUtf8(base)) << host;
    }
}

TEST(ParameterTable, BracketedQuotedEntries) {
    EXPECT_EQ(NetworkManager::parameterTableText({{"withRelated", "true"}}), R"(["withRelated": "true"])");
    // The entries come out ordered by name, not in the order given: "from" is listed second here
    // and printed first.
    EXPECT_EQ(NetworkManager::parameterTableText({{"withRelated", "false"}, {"from", "3"}}),
              R"(["from": "3", "withRelated": "false"])");
    // The value is shown as it is, without percent encoding, so the blank and the Chinese
    // characters stay readable.
    EXPECT_EQ(NetworkManager::parameterTableText({{"anime", "星 海"}}), R"(["anime": "星 海"])");
}
