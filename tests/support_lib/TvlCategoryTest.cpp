/*
 * Pins down what callers may rely on in the hashing, date and XML helpers. Failure shows as a
 * missing value, and XML becomes a map from each child's tag to a list of maps. The last two cases
 * feed the XML reader input that is small or simple to write but costly to read carelessly.
 */
#include "support/TvlCategory.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

TEST(TvlCategory, Md5StringIsLowerCaseHexOfUtf8) {
    EXPECT_EQ(TvlCategory::md5String(QString()).value(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(TvlCategory::md5String(QStringLiteral("abc")).value(), "900150983cd24fb0d6963f7d28e17f72");
    // Text and its UTF-8 bytes must hash alike, which fixes the encoding used for text outside
    // ASCII.
    EXPECT_EQ(TvlCategory::md5String(QStringLiteral("弹幕")).value(),
              TvlCategory::md5String(QStringLiteral("弹幕").toUtf8()).value());
}

TEST(TvlCategory, DateByAddingDays) {
    const QDateTime start(QDate(2026, 2, 27), QTime(12, 0));
    // February 2026 has 28 days, so two days after the 27th is 1 March, and 27 days before it is
    // 31 January.
    EXPECT_EQ(TvlCategory::dateByAddingDays(start, 2)->date(), QDate(2026, 3, 1));
    EXPECT_EQ(TvlCategory::dateByAddingDays(start, -27)->date(), QDate(2026, 1, 31));
    EXPECT_FALSE(TvlCategory::dateByAddingDays(QDateTime(), 1).has_value());
}

TEST(TvlCategory, XmlChildrenBecomeListsEvenWhenSingle) {
    auto dict = TvlCategory::dictionaryWithXML(R"(<i><chatid>1</chatid><d p="1,1,25,255">hi</d></i>)");
    ASSERT_TRUE(dict);
    // Callers can loop over a tag without asking whether it occurred once or often. Attributes are
    // stored under their names and the element's text under "_text".
    const QVariantList ds = dict->value("d").toList();
    ASSERT_EQ(ds.size(), 1);
    EXPECT_EQ(ds[0].toMap().value("p").toString(), "1,1,25,255");
    EXPECT_EQ(ds[0].toMap().value("_text").toString(), "hi");
    EXPECT_EQ(dict->value("chatid").toList().size(), 1);
}

TEST(TvlCategory, XmlKeepsDocumentOrderAndRejectsNonXml) {
    // The other element between the two checks that a tag's list gathers all its siblings, not
    // just neighbours.
    auto dict = TvlCategory::dictionaryWithXML("<r><d p='a'>1</d><x/><d p='b'>2</d></r>");
    ASSERT_TRUE(dict);
    const QVariantList ds = dict->value("d").toList();
    ASSERT_EQ(ds.size(), 2);
    EXPECT_EQ(ds[1].toMap().value("_text").toString(), "2");
    EXPECT_FALSE(TvlCategory::dictionaryWithXML("this is not xml").has_value());
    EXPECT_FALSE(TvlCategory::dictionaryWithXML("").has_value());
    // A mismatched end tag refuses the whole document; the part read before it is not returned.
    EXPECT_FALSE(TvlCategory::dictionaryWithXML("<r><d></r>").has_value());
}

TEST(TvlCategory, XmlNeverExpandsDoctypeEntities) {
    // Each level names the one below ten times: lol1 is 10 copies, lol2 is 100 and lol9 is a
    // billion, all from about a kilobyte of input.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
    for (int i = 2; i <= 9; ++i) {
        laughs += QStringLiteral("<!ENTITY lol%1 \"").arg(i).toUtf8();
        for (int k = 0; k < 10; ++k) laughs += QStringLiteral("&lol%1;").arg(i - 1).toUtf8();
        laughs += "\">";
    }
    laughs += "]><lolz><d p=\"1,1,25,0\">&lol9;</d></lolz>";
    QElapsedTimer timer;
    timer.start();
    auto dict = TvlCategory::dictionaryWithXML(laughs);
    // Either refused or read without expansion: never a billion "lol"s.
    if (dict) {
        const QString text = dict->value("d").toList().value(0).toMap().value("_text").toString();
        // Two levels of expansion would already give 300 characters, so the bound of 100 catches
        // even a partial one.
        EXPECT_LT(text.size(), 100);
    }
}

TEST(TvlCategory, XmlNestedTooDeepIsRefusedWithoutExhaustingTheStack) {
    const auto nested = [](int depth) {
        return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    };
    // This pair fixes the limit as inclusive: the greatest depth is accepted and one more is
    // refused.
    EXPECT_TRUE(TvlCategory::dictionaryWithXML(nested(TvlCategory::kMaxXMLDepth)));
    EXPECT_FALSE(TvlCategory::dictionaryWithXML(nested(TvlCategory::kMaxXMLDepth + 1)));
    // Deep enough to overflow the stack when read or freed recursively.
    EXPECT_FALSE(TvlCategory::dictionaryWithXML(nested(200000)));
    // Depth counts along one branch, not across siblings.
    const QByteArray wide = "<r>" + nested(TvlCategory::kMaxXMLDepth - 1).repeated(50) + "</r>";
    // The root adds one level to each branch, so all 50 reach the limit exactly. A counter that
    // did not go down at end tags would refuse this.
    EXPECT_TRUE(TvlCategory::dictionaryWithXML(wide));
}
