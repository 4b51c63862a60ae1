// The player screen: opening, matching, loading danmaku and subtitles, playing and resuming.
#include "PlayerViewControllerFixture.h"

using namespace tovalu::test;

TEST_F(PlayerViewControllerTest, OpensFilesInOrderAndPlaysTheFirstOnceMatched) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    // The whole second is the key in danmakuDic(): 12.5 and 12.75 share key 12, while 13.2 goes
    // under 13. That gives the sizes 2 and 1 checked below.
    serve({episode(a, 1001, {12.5, 12.75, 13.2}), episode(b, 1002, {})});

    QUrl began;
    qint64 episodeId = -1;
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a, b}); }, &began, &episodeId));
    // Both files are listed, but the start must belong to the first one and carry the episode its
    // hash matched.
    EXPECT_EQ(began, a->url());
    EXPECT_EQ(episodeId, 1001);
    EXPECT_EQ(names(controller->session()->playList()), (QStringList{"a.mp4", "b.mkv"}));
    EXPECT_EQ(controller->session()->playItemMap().size(), 2);
    EXPECT_EQ(controller->session()->playItemMap().value(a->url())->episodeId, 1001);
    // An id of 0 stands for no episode. Only the item being played has been given its episode at
    // this point.
    EXPECT_EQ(controller->session()->playItemMap().value(b->url())->episodeId, 0);
    EXPECT_EQ(controller->player()->currentPlayItem()->url(), a->url());
    ASSERT_EQ(controller->session()->danmakuDic().count(12), 1u);
    EXPECT_EQ(controller->session()->danmakuDic().at(12).size(), 2u);
    EXPECT_EQ(controller->session()->danmakuDic().at(13).size(), 1u);

    // Opening a file that is already listed starts it again, matching included (b, next in the
    // list, is matched ahead meanwhile: only a's requests count here).
    const auto matchRequestsForA = [&] {
        int count = 0;
        for (const FakeService::Request& request : service.requestsFor(FakeService::matchPath())) {
            // A match request carries the file's name in its body, which tells a's requests from
            // b's.
            count += request.body.contains("a.mp4") ? 1 : 0;
        }
        return count;
    };
    const int before = matchRequestsForA();
    // A new LocalFile with the same URL is passed, so the listed item has to be recognised by URL
    // and not by object. The list then stays at two entries.
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({LocalFile::make(a->url())}); }));
    EXPECT_EQ(matchRequestsForA(), before + 1);
    EXPECT_EQ(controller->session()->playList().size(), 2u);

    // With b gone, a is both the current and the last item, which the playNext() check below
    // depends on.
    controller->player()->remove(b);
    EXPECT_EQ(names(controller->session()->playList()), QStringList{"a.mp4"});

    // Next on the last item does nothing.
    controller->session()->playNext();
    // Gives anything playNext() might have queued a chance to run before the counts are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(matchRequestsForA(), before + 1);
    EXPECT_EQ(controller->player()->currentPlayItem()->url(), a->url());
}

TEST_F(PlayerViewControllerTest, TheLoadedHudCountsWhatTheRulesBlock) {
    // The rules are read when the screen is made. A sender is the part of "p" after "[source]".
    Preferences::shared().setDanmakuBlockList({QStringLiteral("user:spam")});
    // The fixture's screen was made before the rules were stored, so it is replaced. The new
    // screen is fully constructed before the assignment destroys the old one.
    controller = std::make_unique<PlayerViewController>(PlayerServices::shared());
    controller->view();
    controller->show();
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    QJsonObject one = episode(a, 1001, {1.5, 2.5, 3.5});
    QJsonArray comments = one.value("comments").toArray();
    // Qt's JSON accessors return copies, so the edited comment has to be put back into the array,
    // and the array back into the episode. The time stays 3.5; only the sender becomes one that
    // the rule blocks.
    QJsonObject spam = comments.at(2).toObject();
    spam["p"] = QStringLiteral("3.5,1,16777215,[test]spam");
    comments.replace(2, spam);
    one["comments"] = comments;
    serve({one});
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }));
    // The loaded count includes the blocked comment: three arrived and one of them is blocked, so
    // the message says 3 and 1, not 2 and 1.
    EXPECT_TRUE(waitUntil([&] {
        return hudTexts(HudView::Kind::message).contains(QStringLiteral("已加载 3 条弹幕，屏蔽 1 条"));
    })) << hudTexts(HudView::Kind::message).join(" | ").toStdString();
}

TEST_F(PlayerViewControllerTest, NextPlaysTheFollowingEntry) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(a, 1001, {}), episode(b, 1002, {})});
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a, b}); }));
    QUrl began;
    // This call has a spy of its own, so the first start it records is b's and not the earlier one
    // of a.
    ASSERT_TRUE(playAndWait([&] { controller->session()->playNext(); }, &began));
    EXPECT_EQ(began, b->url());
}

TEST_F(PlayerViewControllerTest, AVideoPlaysWhenItsDanmakuCannotBeHad) {
    struct Row {
        const char* what;
        QString path;  // the request that fails
        FakeService::Answer answer;
    };
    FakeService::Answer dropped;
    dropped.closeConnection = true;
    FakeService::Answer serverError;
    serverError.status = 500;
    serverError.body = "<html>Internal Server Error</html>";
    serverError.contentType = "text/html";
    FakeService::Answer notJson;
    notJson.body = "this is not json";
    // The first three rows break the match itself. The last lets the match succeed and breaks only
    // the download of comments for episode 1001.
    const Row rows[] = {
        {"connection dropped", FakeService::matchPath(), dropped},
        {"HTTP 500 with a page", FakeService::matchPath(), serverError},
        {"an answer that is not JSON", FakeService::matchPath(), notJson},
        {"the comment download fails", FakeService::commentPath(1001), serverError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The same screen serves all rows, so each row gets a file name of its own and is a new
        // item, not a reopened one.
        const FileRef a =
            copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QString::fromLatin1(row.what) + ".mp4");
        serve({episode(a, 1001, {2.5})});
        // Drops the failure scripted by the previous row. Otherwise the last row could still fail
        // at the match and never reach the comment download.
        service.clearScripts();
        service.script(row.path, row.answer);
        qint64 episodeId = -1;
        ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }, nullptr, &episodeId));
        // Holds for the last row too: an episode that was matched but whose comments could not be
        // loaded is not reported as the playing one.
        EXPECT_EQ(episodeId, 0);
        EXPECT_TRUE(controller->session()->danmakuDic().empty());
        // The phrase is only a part of the message, so the texts are joined and searched instead
        // of compared whole.
        EXPECT_TRUE(waitUntil([&] {
            return hudTexts(HudView::Kind::error).join(' ').contains(QStringLiteral("弹幕加载失败"));
        }));
        EXPECT_EQ(controller->player()->currentPlayItem()->url(), a->url());
    }
}

TEST_F(PlayerViewControllerTest, AFailedMatchStillPlaysWithTheLocalDanmaku) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Ep 01.mp4"));
    // Shares the video's base name, which is what makes it the companion file. Its comment at 3.5
    // s is the one looked for under key 3.
    writeFile(folder + "/Ep 01.xml", kLocalDanmaku);
    FakeService::Answer serverError;
    serverError.status = 500;
    // Only the match is scripted to fail, so any danmaku found afterwards must come from the local
    // file.
    service.script(FakeService::matchPath(), serverError);
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({video}); }));
    EXPECT_EQ(controller->session()->danmakuDic().count(3), 1u);
    EXPECT_TRUE(waitUntil(
        [&] { return hudTexts(HudView::Kind::error).join(' ').contains(QStringLiteral("弹幕加载失败")); }));
    // Not asked again for this item.
    EXPECT_EQ(service.requestsFor(FakeService::matchPath()).size(), 1);
}

TEST_F(PlayerViewControllerTest, AnEmptyLocalDanmakuFileKeepsTheServiceComments) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Ep 01.mp4"));
    // Well-formed XML with no comment in it: the file is read without error and yields nothing,
    // unlike the unreadable file tested further down.
    writeFile(folder + "/Ep 01.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><i></i>");
    serve({episode(video, 1001, {7.5})});
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({video}); }));
    // The service's comment at 7.5 s is still there under key 7, so the empty local result did not
    // replace it.
    EXPECT_EQ(controller->session()->danmakuDic().count(7), 1u);
    EXPECT_TRUE(waitUntil(
        [&] { return hudTexts(HudView::Kind::message).contains(QStringLiteral("本地弹幕文件中没有弹幕")); }));
}

TEST_F(PlayerViewControllerTest, AFileThatCannotBeReadPlaysNothing) {
    // Set up before the file is opened, so that a start at any moment up to the error message
    // would be counted.
    QSignalSpy began(controller->session(), &PlaybackSession::playbackBegan);
    const FileRef missing = LocalFile::make(QUrl::fromLocalFile(folder + "/gone.mkv"));
    controller->session()->openFiles({missing});
    ASSERT_TRUE(waitUntil([&] {
        const QStringList errors = hudTexts(HudView::Kind::error);
        return !errors.isEmpty() && errors.join(' ').contains(QStringLiteral("gone.mkv"));
    }));
    // Checked only after the error is on screen, when the file's turn is known to have been dealt
    // with.
    EXPECT_EQ(began.count(), 0);
}

TEST_F(PlayerViewControllerTest, WatchPositionIsSavedAndOfferedForResuming) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({episode(a, 1001, {})});
    // The history is keyed by the episode id as text and holds a fraction of the length: 0.4 is 4
    // s into this ten-second video.
    HistoryManager::shared().saveWatchTime(QStringLiteral("1001"), 0.4);

    // The prompt comes after playback begins, so its spy has to be in place before the file is
    // opened.
    QSignalSpy prompt(controller.get(), &PlayerViewController::resumePromptShown);
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }));
    ASSERT_TRUE(prompt.wait(5000));
    EXPECT_DOUBLE_EQ(prompt.first().first().toDouble(), 0.4);

    MediaPlayer* player = controller->player();
    ASSERT_TRUE(waitUntil([&] { return player->length() > 0 && player->isPlaying(); }));
    // Paused so that the position stays put. One second of this video is 0.1 of its length,
    // already twice the tolerance of 0.05 used below.
    player->pause();
    controller->session()->seek(0.5);
    // A seek takes effect in libVLC some time after the call, so the test waits for the player to
    // arrive before saving.
    ASSERT_TRUE(waitUntil([&] { return std::abs(player->position() - 0.5f) < 0.05f; }));
    controller->session()->saveWatchPosition();
    ASSERT_TRUE(HistoryManager::shared().storeObject().contains(QStringLiteral("1001")));
    EXPECT_NEAR(HistoryManager::shared().storeObject().value(QStringLiteral("1001")), 0.5, 0.05);

    // Left at 99 % or later: finished, the entry goes.
    controller->session()->seek(0.995);
    // The target 0.995 lies just above the 0.99 limit, and the player must have passed that limit
    // before the position is saved.
    ASSERT_TRUE(waitUntil([&] { return player->position() >= 0.99f; }));
    controller->session()->saveWatchPosition();
    EXPECT_FALSE(HistoryManager::shared().storeObject().contains(QStringLiteral("1001")));
}

TEST_F(PlayerViewControllerTest, PlayingWithoutAnEpisodeNeverTouchesTheHistory) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    // Puts a into the play list. No catalogue is served, and playNow() below then starts the item
    // without an episode.
    controller->session()->openFiles({a});
    // A marker under the id that means no episode. If id 0 were treated like a real episode,
    // saving at 0.5 would overwrite this 0.3.
    HistoryManager::shared().saveWatchTime(QStringLiteral("0"), 0.3);
    qint64 episodeId = -1;
    ASSERT_TRUE(playAndWait([&] { controller->playNow(a); }, nullptr, &episodeId));
    EXPECT_EQ(episodeId, 0);
    EXPECT_TRUE(controller->session()->danmakuDic().empty());
    MediaPlayer* player = controller->player();
    ASSERT_TRUE(waitUntil([&] { return player->length() > 0; }));
    controller->session()->seek(0.5);
    controller->session()->saveWatchPosition();
    // Comparing the whole store catches an added entry as well as a changed one.
    EXPECT_EQ(HistoryManager::shared().storeObject(), (QHash<QString, double>{{"0", 0.3}}));
}

// Two files share the video's name and differ in keyword, and a third has the preferred keyword
// but another name. A choice by keyword alone could therefore pick the wrong file.
TEST_F(PlayerViewControllerTest, SubtitleBesideTheVideoIsChosenByKeywordOrder) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("ep.mp4"));
    const QByteArray srt = "1\n00:00:00,000 --> 00:00:09,000\nline\n";
    // Written before the K1 file, so picking whichever file was created first would give the wrong
    // answer.
    writeFile(folder + "/ep.K2.srt", srt);
    writeFile(folder + "/ep.K1.srt", srt);
    writeFile(folder + "/other.K1.srt", srt);
    Preferences::shared().setSubtitleLoadOrder(QStringList{"K1", "K2"});
    serve({episode(video, 1001, {})});

    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({video}); }));
    MediaPlayer* player = controller->player();
    // The subtitle may be attached only after playback has begun, so it is waited for instead of
    // read at once.
    ASSERT_TRUE(waitUntil([&] { return player->currentSubTitleFile() != nullptr; }));
    EXPECT_EQ(player->currentSubTitleFile()->name(), QStringLiteral("ep.K1.srt"));
    EXPECT_TRUE(hudTexts(HudView::Kind::message).contains(QStringLiteral("加载本地字幕成功！")));
}

TEST_F(PlayerViewControllerTest, CompanionDanmakuJoinTheServiceComments) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Ep 01.mp4"));
    writeFile(folder + "/Ep 01.xml", kLocalDanmaku);
    // The service's comment at 7.5 s and the local ones at 3.5 s and 4.25 s fall into different
    // seconds, so each source can be checked by its own key.
    serve({episode(video, 1001, {7.5})});

    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({video}); }));
    ASSERT_TRUE(waitUntil([&] { return controller->session()->danmakuDic().count(7) == 1u; }));
    ASSERT_EQ(controller->session()->danmakuDic().count(3), 1u);
    // Comparing the text shows that the entry under 3 really came from the local file.
    EXPECT_EQ(controller->session()->danmakuDic().at(3).front().comment().message, QStringLiteral("本地一"));
    EXPECT_TRUE(waitUntil(
        [&] { return hudTexts(HudView::Kind::message).contains(QStringLiteral("加载本地弹幕成功！")); }));
}

TEST_F(PlayerViewControllerTest, UnreadableCompanionDanmakuFallsBackWithItsError) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Ep 01.mp4"));
    // Not parseable as XML, so loading it ends in an error and not in an empty list.
    writeFile(folder + "/Ep 01.xml", "this is < not xml");
    serve({episode(video, 1001, {7.5})});

    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({video}); }));
    // The failed local file must not cost the video its service comments: 7.5 s is still found
    // under key 7.
    EXPECT_EQ(controller->session()->danmakuDic().count(7), 1u);
    EXPECT_TRUE(waitUntil([&] { return !hudTexts(HudView::Kind::error).isEmpty(); }));
}

TEST_F(PlayerViewControllerTest, DanmakuAreHandedOverOncePerSecondThinnedByDensity) {
    const FileRef file = mediaFile(QStringLiteral("not-media.mkv"));
    // Starts with a ready table and episode 0, so neither matching nor downloading takes part.
    // Second 12 holds three comments and second 13 holds one.
    controller->session()->beginPlayback(file, 0,
                                         DanmakuManager::shared().makeDanmakuTable(QList<Comment>{
                                             comment(12.2), comment(12.5), comment(12.75), comment(13.4)}));
    // No event loop runs from here on: only the test moves the renderer's clock.
    DanmakuEngine* engine = controller->danmakuEngine();
    // Paused so that the clock stands exactly where setTime() puts it and the expected times can
    // be calculated.
    engine->pause();
    quint32 k = 1u << 23;  // every draw is 5.0
    // Captures k by reference, so later assignments to k change the draws without installing a new
    // source.
    controller->session()->setDensityRandomSource([&k] { return k; });
    Preferences::shared().danmakuDensity.set(10);

    // The signal is emitted by hand because no event loop delivers the player's own. As the clock
    // write has emptied the renderer, the result holds just what this one step handed over.
    auto handOverAt = [&](double t) {
        engine->setTime(t);  // a clock write clears what the renderer held
        emit controller->player()->timeChanged();
        return engine->displayedItems();
    };

    auto items = handOverAt(12.10);
    ASSERT_EQ(items.size(), 3u);
    // A comment is placed at the clock plus its offset within its second: 12.75 lies 0.75 into
    // second 12, so at 12.10 it is given the time 12.85.
    EXPECT_NEAR(items[2].item->time(), 12.85, 1e-9);  // keeps its place within the second
    EXPECT_EQ(controller->session()->danmakuTime(), 12u);
    // The clock is still in second 12, which danmakuTime() marks as done, so neither of these two
    // steps hands anything over.
    EXPECT_TRUE(handOverAt(12.40).empty());
    EXPECT_TRUE(handOverAt(12.90).empty());
    // Entering second 13 hands over its single comment, the one at 13.4.
    EXPECT_EQ(handOverAt(13.05).size(), 1u);
    // Back into second 12: handed over again, with new items.
    items = handOverAt(12.5);
    EXPECT_EQ(items.size(), 3u);
    // A second without danmaku still counts as processed.
    EXPECT_TRUE(handOverAt(20.0).empty());
    // The empty second is recorded all the same, so coming back to second 12 or 13 afterwards
    // counts as entering it anew.
    EXPECT_EQ(controller->session()->danmakuTime(), 20u);

    // Density 1 (the least the preference takes) keeps a draw of 0 but not one of 5; density 5
    // keeps a draw of 5.
    Preferences::shared().danmakuDensity.set(1);
    // A draw is kept when it does not exceed the density, and 5 exceeds 1. The steps from here on
    // alternate between seconds 12 and 13, since a repeated second would be empty whatever the
    // density.
    EXPECT_TRUE(handOverAt(12.3).empty());
    k = 0;
    EXPECT_EQ(handOverAt(13.3).size(), 1u);
    k = 1u << 23;
    Preferences::shared().danmakuDensity.set(5);
    // The limit itself is included: with density 5 and a draw of 5, all three comments of second
    // 12 pass.
    EXPECT_EQ(handOverAt(12.3).size(), 3u);
    Preferences::shared().danmakuDensity.set(4.5f);
    // Just below the draw: 5 exceeds 4.5, so the comment of second 13 is dropped.
    EXPECT_TRUE(handOverAt(13.3).empty());

    // A negative clock hands nothing over.
    EXPECT_TRUE(handOverAt(-0.5).empty());
}

TEST_F(PlayerViewControllerTest, WithoutFastMatchTheUserPicksInTheMatchPanel) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(a, 1001, {2.5}), episode(b, 1002, {})});
    Preferences::shared().fastMatch.set(false);

    // Even an exact match goes through the panel.
    QSignalSpy shown(controller.get(), &PlayerViewController::matchWindowShown);
    controller->session()->openFiles({a, b});
    ASSERT_TRUE(shown.wait(10000));
    // A QPointer turns null when the window is deleted, so it cannot be left dangling once the
    // choice below closes the window.
    QPointer<WindowController> window = controller->matchWindowController();
    ASSERT_TRUE(window);
    auto* panel = qobject_cast<MatchsViewController*>(window->window()->centralWidget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->file()->url(), a->url());
    EXPECT_EQ(window->window()->windowTitle(), panel->title());
    EXPECT_TRUE(window->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // While the panel waits for a choice, nothing has been handed to the player yet.
    EXPECT_FALSE(controller->player()->currentPlayItem());

    // Choosing an episode closes the window, loads its comments and plays.
    qint64 episodeId = -1;
    // Calls the screen's handler directly with the panel, in place of a click on an episode row.
    ASSERT_TRUE(playAndWait([&] { controller->didSelectEpisode(panel, 1001); }, nullptr, &episodeId));
    EXPECT_EQ(episodeId, 1001);
    EXPECT_EQ(controller->matchWindowController(), nullptr);
    EXPECT_EQ(controller->session()->danmakuDic().count(2), 1u);

    // The danmaku search row opens the panel for the current item; play-now goes on without the
    // service's danmaku.
    controller->searchDanmakuForCurrentFile();
    ASSERT_TRUE(controller->matchWindowController());
    panel =
        qobject_cast<MatchsViewController*>(controller->matchWindowController()->window()->centralWidget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->file()->url(), a->url());
    // The item is already playing, so this choice is announced by danmakuReplaced and not by a new
    // playbackBegan.
    QSignalSpy replaced(controller->session(), &PlaybackSession::danmakuReplaced);
    controller->didSelectPlayNow(panel);
    ASSERT_TRUE(replaced.wait(10000));
    // Episode 0 together with an empty table: the comments of episode 1001 are gone.
    EXPECT_EQ(replaced.first().at(0).toLongLong(), 0);
    EXPECT_TRUE(controller->session()->danmakuDic().empty());
    EXPECT_EQ(controller->matchWindowController(), nullptr);
}

TEST_F(PlayerViewControllerTest, ClosingTheMatchWindowForgetsIt) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    // With an empty catalogue the file cannot be matched, so opening it leads to the match window.
    serve({});
    controller->session()->openFiles({a});
    ASSERT_TRUE(waitUntil([&] { return controller->matchWindowController() != nullptr; }));
    // Only one match window at a time.
    QPointer<WindowController> first = controller->matchWindowController();
    controller->showMatchWindow(false, std::nullopt, a);
    // The screen points to the new window at once, while the old one is deleted a little later.
    // That is why the next check has to wait.
    EXPECT_NE(controller->matchWindowController(), first.data());
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    controller->matchWindowController()->close();
    // Checked straight after close(): the screen must let go of the window within that call,
    // without help from the event loop.
    EXPECT_EQ(controller->matchWindowController(), nullptr);
    // Closing the window is not a choice, so the file does not start to play.
    EXPECT_FALSE(controller->player()->currentPlayItem());
}

TEST_F(PlayerViewControllerTest, AFileRemovedFromThePlayListCanBeOpenedAgain) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({episode(a, 1001, {})});
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }));
    // Removes the very item that is playing, and the list is empty as soon as the call returns.
    controller->player()->remove(a);
    EXPECT_TRUE(controller->session()->playList().empty());
    QUrl began;
    // A different object with the same URL is opened. Had the removed item left an entry behind,
    // the file could be taken for one already listed.
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({LocalFile::make(a->url())}); }, &began));
    EXPECT_EQ(began, a->url());
    EXPECT_EQ(names(controller->session()->playList()), QStringList{"a.mp4"});
}

TEST_F(PlayerViewControllerTest, AResumePromptBelongsToTheItemItWasMadeFor) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(a, 1001, {}), episode(b, 1002, {})});
    // The two saved positions differ, so the value in the prompt tells which item it was made for.
    HistoryManager::shared().saveWatchTime(QStringLiteral("1001"), 0.4);
    HistoryManager::shared().saveWatchTime(QStringLiteral("1002"), 0.3);
    QSignalSpy prompts(controller.get(), &PlayerViewController::resumePromptShown);
    // a begins, and b is opened at once, before a's prompt is due.
    QSignalSpy began(controller->session(), &PlaybackSession::playbackBegan);
    QObject::connect(
        controller->session(), &PlaybackSession::playbackBegan, controller.get(), [&](const QUrl& url) {
            if (url == a->url()) {
                // The zero timer opens b on the next turn of the event loop, after all handlers of
                // a's start have returned, and not in the middle of that signal.
                QTimer::singleShot(0, controller.get(), [&] { controller->session()->openFiles({b}); });
            }
        });
    controller->session()->openFiles({a});
    // Two starts, a's and then b's, show that a really did begin before b took over.
    ASSERT_TRUE(waitUntil([&] { return began.size() == 2; }));
    ASSERT_TRUE(prompts.wait(5000));
    // Exactly one prompt, and it carries b's 0.3. A prompt of 0.4 would mean that a's had outlived
    // its item.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_DOUBLE_EQ(prompts.first().at(0).toDouble(), 0.3);
}

TEST_F(PlayerViewControllerTest, TheSavedSpeedHoldsWhenPlaybackStarts) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({episode(a, 1001, {})});
    Preferences::shared().playerSpeed.set(1.5);
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }));
    // The renderer has the speed as soon as playback begins, while libVLC reports it with a delay.
    // The player's rate is therefore waited for, with a small tolerance for its float.
    EXPECT_DOUBLE_EQ(controller->danmakuEngine()->rate(), 1.5);
    EXPECT_TRUE(waitUntil([&] { return std::abs(controller->player()->rate() - 1.5f) < 0.01f; }));
}

TEST_F(PlayerViewControllerTest, ReMatchingMidPlayReplacesTheDanmakuWithoutRestartingTheVideo) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    QJsonObject other = episode(a, 2002, {4.5, 6.5});
    // Without hashes this episode is no exact match for the file, so the automatic match settles
    // on 1001. Episode 2002 is reached only by choosing it.
    other["fileHashes"] = QJsonArray{};
    serve({episode(a, 1001, {2.5}), other});
    // Placed before the first start and kept to the end, so a count of 1 throughout means there
    // was no second start.
    QSignalSpy began(controller->session(), &PlaybackSession::playbackBegan);
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }));
    MediaPlayer* player = controller->player();

    QSignalSpy replaced(controller->session(), &PlaybackSession::danmakuReplaced);
    controller->searchDanmakuForCurrentFile();
    ASSERT_TRUE(controller->matchWindowController());
    controller->selectEpisode(a, 2002);
    ASSERT_TRUE(replaced.wait(10000));
    EXPECT_EQ(replaced.first().at(0).toLongLong(), 2002);
    // The old table is replaced, not merged: the comment at 2.5 s has gone and the one at 4.5 s
    // has come in under key 4.
    EXPECT_EQ(controller->session()->danmakuDic().count(2), 0u);
    EXPECT_EQ(controller->session()->danmakuDic().count(4), 1u);
    EXPECT_EQ(controller->session()->playItemMap().value(a->url())->episodeId, 2002);
    EXPECT_EQ(began.size(), 1);  // the video was not restarted
    EXPECT_EQ(player->currentPlayItem()->url(), a->url());

    // Choosing no danmaku clears them, and the video still goes on.
    controller->playNow(a);
    ASSERT_TRUE(replaced.wait(10000));
    // The spy already holds the change to 2002, so the newest entry is read here instead of the
    // first.
    EXPECT_EQ(replaced.last().at(0).toLongLong(), 0);
    EXPECT_TRUE(controller->session()->danmakuDic().empty());
    EXPECT_EQ(began.size(), 1);
}

TEST_F(PlayerViewControllerTest, AFileLibVlcCannotPlayIsReportedAndTheNextOnePlays) {
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(17);
    for (char& byte : noise) {
        byte = static_cast<char>(random());
    }
    // A row describes either a file with the given bytes, optionally deleted again, or a special
    // file made in its place. The reason must appear in the same message as the file's name.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;  // in the error besides the file's name
        bool removed = false;
        std::optional<SpecialKind> special = std::nullopt;  // in place of the bytes
    } rows[] = {
        {"zero bytes", QByteArray(), "无法播放"},
        // libVLC may end these as if it had played them, without a track or a time.
        {"patterned bytes", QByteArray(64 * 1024, '\x5a') + QByteArray::number(0x1234567, 16).repeated(999),
         "无法播放"},
        {"random bytes", noise, "无法播放"},
        // Listed, then gone before its turn: it cannot even be read.
        {"a file removed", QByteArray("x"), "文件或文件夹不存在", true},
        // Special files named like a video: refused at once, never waited on or read forever.
        {"a FIFO nobody writes to", {}, "不是普通文件", false, SpecialKind::fifo},
        {"a socket", {}, "不是普通文件", false, SpecialKind::socket},
        {"a link to /dev/zero", {}, "不是普通文件", false, SpecialKind::deviceLink},
        {"a folder", {}, "是文件夹", false, SpecialKind::folder},
    };
    // Every error shown, also those a later message replaced before the check.
    QStringList errors;
    // The observer writes into the local list, so it is taken off at the end of the test, before
    // that list goes out of scope.
    OmkLogHelper::setObserver([&errors](const OmkLogLine& line) {
        if (line.module == QStringLiteral("HUD")) {
            errors.append(line.message);
        }
    });
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Messages pile up over all rows, so the row's number in the name is what ties a message
        // to its row.
        const QString badPath = folder + QStringLiteral("/bad%1.mkv").arg(++n);
        const FileRef bad = LocalFile::make(QUrl::fromLocalFile(badPath));
        const FileRef good =
            copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("good%1.mp4").arg(n));
        if (row.special) {
            ASSERT_TRUE(makeSpecialFile(*row.special, badPath));
            serve({episode(good, 4000 + n, {})});
        } else {
            writeFile(badPath, row.bytes);
            // Both episodes are built while the bad file still exists; the removed row deletes it
            // only afterwards.
            serve({episode(bad, 3000 + n, {}), episode(good, 4000 + n, {})});
        }
        if (row.removed) {
            ASSERT_TRUE(QFile::remove(badPath));
        }
        QSignalSpy began(controller->session(), &PlaybackSession::playbackBegan);
        controller->session()->openFiles({bad, good});
        // A bad file may be reported as begun before it fails, so the newest start is examined
        // instead of the first. The wait ends when that one is the good file.
        ASSERT_TRUE(
            waitUntil([&] { return !began.isEmpty() && began.last().at(0).toUrl() == good->url(); }, 20000));
        // Name and reason must stand in one message. Finding them in two separate messages would
        // not show that this file was reported for this reason.
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const QString& text) {
            return text.contains(bad->url().fileName()) && text.contains(QString::fromUtf8(row.reason));
        })) << errors.join(" | ").toStdString();
    }
    OmkLogHelper::setObserver({});
}

TEST_F(PlayerViewControllerTest, SpecialFilesBesideAVideoNeverHoldTheWindow) {
    Preferences::shared().autoLoadCustomDanmaku.set(true);
    int n = 0;
    for (const SpecialCase& row : kSpecialCases) {
        SCOPED_TRACE(row.name);
        // Named like the video's danmaku and subtitle files.
        const QString stem = folder + QStringLiteral("/beside%1").arg(++n);
        const FileRef video =
            copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QFileInfo(stem).fileName() + ".mp4");
        // Both companions are made before the video is opened, since they are looked for when it
        // is loaded.
        ASSERT_TRUE(makeSpecialFile(row.kind, stem + ".xml"));
        ASSERT_TRUE(makeSpecialFile(row.kind, stem + ".srt"));
        serve({episode(video, 5000 + n, {2})});
        // The window goes on handling events all along.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        // Ticks arrive only while the event loop turns. Ten of them at 5 ms need about 50 ms of
        // handled events, which a read blocking the GUI thread would prevent.
        timer.start(5);
        ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({video}); }));
        EXPECT_TRUE(waitUntil([&] { return ticks >= 10; }));
        // The service's danmaku, not a file that was never there.
        EXPECT_EQ(controller->session()->danmakuDic().count(2), 1u);
        // Ends this row's playback before the next row opens its video on the same screen.
        controller->player()->stop();
    }
}

TEST_F(PlayerViewControllerTest, ABigFolderIsListedWhileTheWindowGoesOn) {
    const QString big = TestProfile::makeDir(QStringLiteral("big"));
    constexpr int kFiles = 20000;
    for (int i = 0; i < kFiles; ++i) {
        // Padding to five digits covers 0 to 19999 and makes name order equal to number order, so
        // e00000.mkv must come first. The files stay empty because they are only listed here.
        QFile file(big + QStringLiteral("/e%1.mkv").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QSignalSpy changed(controller->player(), &MediaPlayer::playListChanged);
    // The same folder named twice, as a hand-over may.
    controller->session()->openUrls({QUrl::fromLocalFile(big), QUrl::fromLocalFile(big + "/")});
    // Nothing was listed on the GUI thread: the call is back before the folder is read.
    EXPECT_TRUE(controller->session()->playList().empty());
    EXPECT_TRUE(controller->session()->folderOpener()->busy());
    // The total is 20000 and not 40000, so the two spellings of the folder, with and without the
    // slash, count as one.
    ASSERT_TRUE(waitUntil([&] { return controller->session()->playList().size() == kFiles; }, 60000));
    // The whole folder is added in a single change; one signal for each file would give 20000
    // here.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(controller->session()->playList().front()->url().fileName(), QStringLiteral("e00000.mkv"));

    // Named again later: nothing new to list.
    controller->session()->openUrls({QUrl::fromLocalFile(big)});
    // The list already has its final size, so that cannot show when the second listing is over.
    // The opener's busy state is waited for instead.
    ASSERT_TRUE(waitUntil([&] { return !controller->session()->folderOpener()->busy(); }, 60000));
    EXPECT_EQ(controller->session()->playList().size(), static_cast<std::size_t>(kFiles));
    // A listing that adds nothing new sends no change signal either.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PlayerViewControllerTest, TheItemIsNamedByItsMatchedEpisodeOrItsFileName) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    // Only a is in the catalogue, which leaves b without an episode to be named by.
    serve({episode(a, 1001, {})});
    QSignalSpy titles(controller->session(), &PlaybackSession::titleChanged);
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }));
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("测试动画 第1001话"));
    EXPECT_TRUE(
        controller->uiView()->title().value_or(QString()).contains(QStringLiteral("测试动画 第1001话")));
    // Switching to an item that nothing matches names it by its file.
    controller->session()->openFiles({b});
    // Read without waiting, so the file's name has to be set within openFiles() and not after a
    // match has been tried.
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("b.mkv"));
}
