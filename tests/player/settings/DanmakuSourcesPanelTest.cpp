// The "弹幕来源" panel over a real source list: its rows, what typing and nudging change, the
// switch, and alignment findings applied only on the user's word.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "danmaku/DanmakuSource.h"
#include "player/settings/DanmakuSegmentModel.h"
#include "player/settings/DanmakuSourceModel.h"
#include "player/settings/DanmakuSourcesViewController.h"
#include "session/DanmakuSourceList.h"
#include "session/PlayerServices.h"
#include "support/MediaFixtures.h"
#include "support/Translations.h"

using namespace tovalu::test;

namespace {

// Drives the danmaku sources panel through its model, buttons and nudges, and checks the effect in
// the source list beneath it. The fixture loads a matched episode as row 0 and a file beside the
// video as row 1, both made from generated comments with the same texts, then waits for the list
// to build its table. Edits go through the model into the list, whose rebuild finishes later, so
// counts are awaited while offsets are read at once. Alignment takes two steps: one button
// produces findings, the other writes them to the list.
std::vector<Comment> comments(double shift, int count, const QString& prefix = QStringLiteral("共同")) {
    std::vector<Comment> list;
    for (int i = 0; i < count; ++i) {
        Comment c;
        // Comment number i sits at 10 + 2.5 * i seconds plus the shift: unshifted, 60 of them run
        // from 10 to 157.5, and with -12.4 from -2.4 to 145.1, so the first one falls before zero.
        c.time = 10 + i * 2.5 + shift;
        c.message = prefix + QString::number(i);
        list.push_back(c);
    }
    return list;
}

class DanmakuSourcesPanelTest : public testing::Test {
protected:
    void SetUp() override {
        list = std::make_unique<DanmakuSourceList>(PlayerServices::shared());
        list->reset(nullptr);
        list->setMatchedEpisode(1001, QStringLiteral("测试动画 第1话"), comments(0, 60));
        // The same comments 12.4 s early.
        list->setBesideVideo(QStringLiteral("Ep 01.xml"), QStringLiteral("Ep 01.xml"), comments(-12.4, 60));
        panel = std::make_unique<DanmakuSourcesViewController>(list.get());
        panel->view();
        ASSERT_TRUE(waitUntil([&] { return list->table() != nullptr && !list->isBuilding(); }));
    }
    QString text(int row, int column) { return panel->model()->index(row, column).data().toString(); }

    // Declared before the panel, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the list outlives the panel.
    std::unique_ptr<DanmakuSourceList> list;
    std::unique_ptr<DanmakuSourcesViewController> panel;
};

TEST_F(DanmakuSourcesPanelTest, RowsShowEachSourceOnItsOwnAndTakeWhatIsTyped) {
    DanmakuSourceModel* model = panel->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(text(0, DanmakuSourceModel::name), QStringLiteral("测试动画 第1话（剧集）"));
    EXPECT_EQ(text(1, DanmakuSourceModel::name), QStringLiteral("Ep 01.xml（视频旁的文件）"));
    // Every comment of the file is one the episode carries at once… after the shift only.
    EXPECT_EQ(text(1, DanmakuSourceModel::count), QStringLiteral("60，显示 60"));

    EXPECT_TRUE(
        model->setData(model->index(1, DanmakuSourceModel::offset), QStringLiteral("+12.4 s"), Qt::EditRole));
    EXPECT_EQ(list->sources()[1].offset, 12.4);
    EXPECT_EQ(text(1, DanmakuSourceModel::offset), QStringLiteral("+12.4 s"));
    // Now both carry them: the file's show no more.
    ASSERT_TRUE(
        waitUntil([&] { return text(1, DanmakuSourceModel::count) == QStringLiteral("60，显示 0"); }));

    // What does not read changes nothing.
    EXPECT_FALSE(
        model->setData(model->index(1, DanmakuSourceModel::offset), QStringLiteral("soon"), Qt::EditRole));
    // A segment needs a shift after its time. A time alone is refused, while "1:00 -3" below is
    // taken and shown with a true minus sign and one decimal.
    EXPECT_FALSE(
        model->setData(model->index(1, DanmakuSourceModel::segments), QStringLiteral("12:00"), Qt::EditRole));
    EXPECT_EQ(list->sources()[1].offset, 12.4);
    EXPECT_TRUE(model->setData(model->index(1, DanmakuSourceModel::segments), QStringLiteral("1:00 -3"),
                               Qt::EditRole));
    EXPECT_EQ(text(1, DanmakuSourceModel::segments), QStringLiteral("1:00 \u22123.0 s"));

    // The switch, and the nudges on the selected row.
    EXPECT_TRUE(model->setData(model->index(0, DanmakuSourceModel::name), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(list->sources()[0].enabled);
    panel->tableView()->selectRow(1);
    panel->nudge(1);
    panel->nudge(-0.1);
    // 12.4 + 1 - 0.1 = 13.3; the sum can pick up rounding, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(list->sources()[1].offset, 13.3);
}

TEST_F(DanmakuSourcesPanelTest, SegmentsAreEditedRowByRowAtTypedTimesOrThePlayingPosition) {
    double position = 754.2;
    panel->setPositionSource([&position] { return position; });
    DanmakuSegmentModel* segments = panel->segmentModel();
    EXPECT_EQ(segments->source(), -1);
    panel->tableView()->selectRow(1);
    EXPECT_EQ(segments->source(), 1);
    EXPECT_EQ(segments->rowCount(), 0);
    const auto segmentsOf = [&] { return list->sources()[1].segments; };
    using Segment = DanmakuSource::Segment;

    // From the playing position on, at the offset in force there: nothing moves until edited.
    panel->onClickAddSegment();
    EXPECT_EQ(segmentsOf(), (std::vector<Segment>{{754.2, 0}}));
    EXPECT_TRUE(segments->setData(segments->index(0, DanmakuSegmentModel::offset), QStringLiteral("\u221285"),
                                  Qt::EditRole));
    EXPECT_TRUE(segments->setData(segments->index(0, DanmakuSegmentModel::from), QStringLiteral("12:00"),
                                  Qt::EditRole));
    // What does not read changes nothing.
    EXPECT_FALSE(segments->setData(segments->index(0, DanmakuSegmentModel::from), QStringLiteral("soon"),
                                   Qt::EditRole));
    EXPECT_FALSE(segments->setData(segments->index(0, DanmakuSegmentModel::offset), QStringLiteral("far"),
                                   Qt::EditRole));
    EXPECT_EQ(segmentsOf(), (std::vector<Segment>{{720, -85}}));
    // Each value on its own, and the text form of the row says the same.
    EXPECT_EQ(segments->index(0, DanmakuSegmentModel::from).data().toString(), QStringLiteral("12:00"));
    EXPECT_EQ(segments->index(0, DanmakuSegmentModel::offset).data().toString(),
              QStringLiteral("\u221285.0 s"));
    EXPECT_EQ(text(1, DanmakuSourceModel::segments), QStringLiteral("12:00 \u221285.0 s"));

    // An earlier one takes its place in order and is the one selected; moved to the position
    // it goes after the other, and removing takes the selected one.
    position = 300;
    panel->onClickAddSegment();
    EXPECT_EQ(segmentsOf(), (std::vector<Segment>{{300, 0}, {720, -85}}));
    position = 1500;
    panel->onClickSegmentHere();
    EXPECT_EQ(segmentsOf(), (std::vector<Segment>{{720, -85}, {1500, 0}}));
    panel->onClickRemoveSegment();
    EXPECT_EQ(segmentsOf(), (std::vector<Segment>{{720, -85}}));

    // The text form still works, and the rows follow it.
    EXPECT_TRUE(panel->model()->setData(panel->model()->index(1, DanmakuSourceModel::segments),
                                        QStringLiteral("1:00 +3; 20:00 -2"), Qt::EditRole));
    ASSERT_EQ(segments->rowCount(), 2);
    EXPECT_EQ(segments->index(1, DanmakuSegmentModel::offset).data().toString(),
              QStringLiteral("\u22122.0 s"));
    // Another source selected: its own segments (none).
    panel->tableView()->selectRow(0);
    EXPECT_EQ(segments->rowCount(), 0);
}

TEST_F(DanmakuSourcesPanelTest, RowLabelsAreTranslatedBracketsAndAll) {
    ASSERT_TRUE(Translations::install(Translations::Language::english));
    EXPECT_EQ(text(1, DanmakuSourceModel::name), QStringLiteral("Ep 01.xml (File beside the video)"));
}

TEST_F(DanmakuSourcesPanelTest, AlignmentIsShownAndAppliedOnlyOnTheUsersWord) {
    EXPECT_FALSE(panel->applyButton()->isEnabled());
    ASSERT_TRUE(panel->alignButton()->isEnabled());
    panel->onClickAlign();
    ASSERT_TRUE(waitUntil([&] { return panel->applyButton()->isEnabled(); }));
    // The message counts sources from 1, so its second source is row 1.
    EXPECT_TRUE(panel->messageLabel()->text().contains(QStringLiteral("第 2 个来源：+12.4 s，匹配 60 条")))
        << panel->messageLabel()->text().toStdString();
    EXPECT_TRUE(text(1, DanmakuSourceModel::state).contains(QStringLiteral("+12.4 s")));
    EXPECT_EQ(list->sources()[1].offset, 0);  // nothing changed yet

    panel->onClickApply();
    EXPECT_EQ(list->sources()[1].offset, 12.4);
    EXPECT_FALSE(panel->applyButton()->isEnabled());
}

TEST_F(DanmakuSourcesPanelTest, SourcesThatShareTooLittleAreSaidSo) {
    // Puts other comments under row 1, at the episode's own times but with different texts, so
    // equal timing alone must not count as a match.
    list->setBesideVideo(QStringLiteral("other.xml"), QStringLiteral("other.xml"),
                         comments(0, 60, QStringLiteral("别的")));
    panel->onClickAlign();
    ASSERT_TRUE(
        waitUntil([&] { return panel->messageLabel()->text().contains(QStringLiteral("第 2 个来源")); }));
    EXPECT_TRUE(panel->messageLabel()->text().contains(QStringLiteral("无法对齐")));
    EXPECT_FALSE(panel->applyButton()->isEnabled());
}

}  // namespace
