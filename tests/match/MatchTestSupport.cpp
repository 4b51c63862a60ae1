/*
 * Builds the surroundings of the panel tests and gives them a way to read and click the list by
 * title. SetUp() starts the fake service with its catalogue, points the host preference at it and
 * creates the video file, in that order. The click helpers share shownRow(), which finds a row,
 * scrolls to it and returns its place in the viewport. waitUntil() keeps the event loop running,
 * which lets replies and deferred deletions happen while a test waits.
 */
#include "match/MatchTestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QTest>

#include "files/LocalFile.h"
#include "match/MatchItemModel.h"
#include "match/MatchOutlineView.h"
#include "storage/Preferences.h"
#include "support/TestProfile.h"
#include "ui/HudView.h"

void MatchPanelFixture::SetUp() {
    service.setCatalogue(QJsonObject{{"episodes", catalogueEpisodes()}});
    // The host URL is read only after the service has started. A fatal failure in SetUp() makes
    // GoogleTest skip the test body, so no test runs without its service or file.
    ASSERT_TRUE(service.start());
    Preferences::shared().host.set(service.hostUrl());

    const QString path = tovalu::test::TestProfile::makeDir("videos") + "/" + kFileName;
    QFile video(path);
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write(QByteArray(4096, 'v'));
    // Closed before the file object is made, so that all 4096 bytes are written out and the size
    // sent to the service is right.
    video.close();
    file = LocalFile::make(QUrl::fromLocalFile(path));
}

QJsonArray MatchPanelFixture::catalogueEpisodes() {
    auto episode = [](qint64 episodeId, qint64 animeId, const QString& anime, const QString& title,
                      const QString& type, const QString& typeDescription, bool known) {
        return QJsonObject{{"episodeId", episodeId},
                           {"animeId", animeId},
                           {"animeTitle", anime},
                           {"episodeTitle", title},
                           {"type", type},
                           {"typeDescription", typeDescription},
                           {"fileNames", QJsonArray{known ? QString(kFileName) : QString("other.mkv")}}};
    };
    // Beta stands between Alpha's two episodes, so a panel showing this answer has to group by
    // anime.
    return {episode(1001, 10, "Alpha", "第1话 出发", "tvseries", "TV动画", true),
            episode(2001, 20, "Beta", "剧场版", "movie", "剧场版", true),
            episode(1002, 10, "Alpha", "第2话 归来", "tvseries", "TV动画", true),
            episode(3001, 30, "Gamma", "OVA 1", "ova", "OVA", false)};
}

QStringList rowTitles(MatchOutlineView* view) {
    QStringList titles;
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        titles << model->index(row, 0).data().toString();
    }
    return titles;
}

QStringList childTitles(MatchOutlineView* view, int row) {
    QStringList titles;
    QAbstractItemModel* model = view->model();
    // The row must exist: an invalid parent stands for the root of the model, and the top-level
    // titles would be returned instead.
    const QModelIndex parent = model->index(row, 0);
    for (int child = 0; child < model->rowCount(parent); ++child) {
        titles << model->index(child, 0, parent).data().toString();
    }
    return titles;
}

namespace {

// Where the row with this title is shown, scrolled into sight; invalid when it is not.
QRect shownRow(MatchOutlineView* view, const QString& title) {
    // Searches at all depths for the exact title and stops at the first hit, so with equal titles
    // the upper row is used.
    const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, title, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1) << title.toStdString();
    // EXPECT_EQ records the failure but goes on, so the empty list has to be caught before first()
    // is called.
    if (found.isEmpty()) {
        return {};
    }
    // Scrolling comes first because visualRect() answers for the current scroll position.
    view->scrollTo(found.first());
    const QRect rect = view->visualRect(found.first());
    EXPECT_TRUE(rect.isValid()) << "row not shown: " << title.toStdString();
    return rect;
}

}  // namespace

void clickRow(MatchOutlineView* view, const QString& title) {
    const QRect rect = shownRow(view, title);
    // Leaves this helper only, not the calling test, which goes on with the failure recorded.
    ASSERT_TRUE(rect.isValid());
    // The click goes to the viewport, the widget that visualRect() measures in and that takes an
    // item view's mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

void doubleClickRow(MatchOutlineView* view, const QString& title) {
    const QRect rect = shownRow(view, title);
    ASSERT_TRUE(rect.isValid());
    // A real double-click: press, release, press with the double-click event, release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

QList<HudView*> hudsOver(QWidget* view, HudView::Kind kind) {
    QList<HudView*> found;
    for (HudView* hud : view->findChildren<HudView*>()) {
        // An overlay on its way out counts as gone, although it is still a child of the view.
        if (hud->kind() == kind && !hud->isHiding()) {
            found.append(hud);
        }
    }
    return found;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds passes even with a
    // timeout of 0, and one met during the last 5 ms wait still counts.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}
