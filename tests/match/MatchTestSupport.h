#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <ostream>

#include "files/File.h"
#include "match/MatchsViewControllerDelegate.h"
#include "support/FakeService.h"
#include "ui/HudView.h"

// Runs the event loop until the condition holds or the time is up; whether it holds.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Waits for a value, then checks it (and stops the test when it never came).
#define WAIT_EQ(actual, expected)                          \
    do {                                                   \
        waitUntil([&] { return (actual) == (expected); }); \
        ASSERT_EQ(actual, expected);                       \
    } while (0)
#define WAIT_TRUE(condition)                        \
    do {                                            \
        waitUntil([&] { return bool(condition); }); \
        ASSERT_TRUE(condition);                     \
    } while (0)

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

class MatchOutlineView;
class QWidget;

// The player's side of the match panel, as recorded calls.
class RecordingMatchDelegate : public QObject, public MatchsViewControllerDelegate {
    Q_OBJECT
public:
    void didSelectEpisode(MatchsViewController* panel, qint64 episodeId) override {
        panels.append(panel);
        episodes.append(episodeId);
    }
    void didSelectPlayNow(MatchsViewController* panel) override {
        panels.append(panel);
        ++playNowCount;
    }

    QList<MatchsViewController*> panels;
    QList<qint64> episodes;
    int playNowCount = 0;
};

// A fake service on 127.0.0.1 with a small catalogue, the host preference pointing at it,
// and a video file whose name the catalogue knows.
class MatchPanelFixture : public ::testing::Test {
protected:
    static constexpr const char* kFileName = "Sample Episode 01.mkv";

    void SetUp() override;

    // Three anime: "Alpha" (two episodes, 1001 and 1002), "Beta" (2001) and "Gamma" (3001,
    // whose file name no video has). Every entry but Gamma's lists kFileName.
    static QJsonArray catalogueEpisodes();

    FakeService service;
    FileRef file;
};

QStringList rowTitles(MatchOutlineView* view);
QStringList childTitles(MatchOutlineView* view, int row);
// Clicks once on the list row with this title (searched among the expanded rows too).
void clickRow(MatchOutlineView* view, const QString& title);
// Double-clicks the list row with this title (searched among the expanded rows too).
void doubleClickRow(MatchOutlineView* view, const QString& title);
// Overlays of a kind now over the view.
QList<HudView*> hudsOver(QWidget* view, HudView::Kind kind);
