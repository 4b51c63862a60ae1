/*
 * Checks how a drop of files is accepted and which videos it yields. The fixture writes a small
 * tree of files, and drop() plays the enter and drop events that Qt would send to the view. Two
 * steps are tested apart: the view hands the local URLs to its callback, and videosFromDrop turns
 * such URLs into a list of videos.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "../files/FilesFixture.h"
#include "ui/DragView.h"
#include "files/LocalFile.h"
#include "support/TestProfile.h"

using namespace files_test;
using tovalu::test::TestProfile;

namespace {

class Drops : public testing::Test {
protected:
    void SetUp() override {
        dir = TestProfile::makeDir("drops");
        writeFile(dir + "/a.mkv", QByteArray(7, 'a'));
        writeFile(dir + "/a.ass");
        // Covers the cases of a folder scan: two names whose text order differs from their number
        // order, a subtitle, a hidden file and a video one folder deeper.
        for (const char* name : {"2.mp4", "10.mp4", "x.ass", ".hidden.mp4", "extras/sp.mkv"}) {
            writeFile(dir + "/season/" + name);
        }
        writeFile(dir + "/nested/s1/e1.mkv");
    }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(dir + "/" + name); }

    // Drags these URLs onto the view and drops them; returns whether it was accepted as a copy.
    bool drop(DragView& view, const QList<QUrl>& urls, const QString& text = QString()) {
        // The events only point to this data, which is fine on the stack because sendEvent returns
        // after the view has handled them.
        QMimeData mime;
        mime.setUrls(urls);
        if (!text.isEmpty()) {
            mime.setText(text);
        }
        // Qt hands a drop only to the widget that took the drag when it entered.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&view, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime,
                         Qt::LeftButton, Qt::NoModifier);
        // Cleared so that acceptance can come only from the view's handler.
        event.setAccepted(false);
        QApplication::sendEvent(&view, &event);
        // Move and link are offered as well, so the view has to settle on copy for this to be
        // true.
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }

    QString dir;
};

}  // namespace

TEST_F(Drops, FolderVideosSortedByPathAfterEarlierItems) {
    // A dropped folder usually comes without the trailing slash.
    const QList<QUrl> videos = DragView::videosFromDrop({url("a.mkv"), url("season")});
    // Paths sort as text, so 10.mp4 comes before 2.mp4. The subtitle, the hidden file and the
    // video in extras are left out.
    EXPECT_EQ(names(videos), QStringList({"a.mkv", "10.mp4", "2.mp4"}));
}

TEST_F(Drops, NothingPlayableGivesNothing) {
    // The only video here is inside s1, and a dropped folder is not searched below its own level.
    EXPECT_TRUE(DragView::videosFromDrop({url("nested")}).isEmpty());
    EXPECT_TRUE(DragView::videosFromDrop({url("a.ass")}).isEmpty());
    // One path runs through a regular file and the other does not exist; both give an empty list.
    EXPECT_TRUE(DragView::videosFromDrop({url("a.mkv/below"), url("missing")}).isEmpty());
    EXPECT_TRUE(DragView::videosFromDrop({QUrl("https://127.0.0.1/a.mkv")}).isEmpty());
}

TEST_F(Drops, DropHandsOnItsLocalUrlsOnce) {
    // The videos among them are the player's to find, off the GUI thread.
    DragView view;
    int calls = 0;
    QList<QUrl> got;
    view.dragUrlsCallBack = [&](const QList<QUrl>& urls) {
        ++calls;
        got = urls;
    };
    EXPECT_TRUE(drop(view, {url("a.mkv"), QUrl("https://127.0.0.1/b.mkv"), url("season")}));
    ASSERT_EQ(calls, 1);
    // The folder is passed on as it is, not expanded, and the web URL between the two is left out
    // without changing their order.
    EXPECT_EQ(got, (QList<QUrl>{url("a.mkv"), url("season")}));
}

TEST_F(Drops, DropWithoutCallBackIsStillAccepted) {
    DragView view;
    EXPECT_TRUE(drop(view, {url("a.mkv")}));
}

TEST_F(Drops, DragOfFileUrlsIsAnsweredWithCopy) {
    DragView view;
    EXPECT_TRUE(view.acceptDrops());

    QMimeData files;
    // Not a video: the drag is judged by carrying file URLs, not by the type of file.
    files.setUrls({url("notes.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction | Qt::CopyAction, &files, Qt::LeftButton,
                          Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

    QMimeData text;
    // Text that merely looks like a file name is refused.
    text.setText("a.mkv");
    QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    textEnter.setAccepted(false);
    QApplication::sendEvent(&view, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
}
