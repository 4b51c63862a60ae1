/*
 * Adds danmaku sources to the playing item in answer to the panel's requests, and asks about
 * offsets when the source list offers them. A request closes the open panels before its own window
 * or dialog appears. The match window serves two purposes, so searching_ records that it was
 * opened for a source: searchForSource sets it, and the next choice, passed through takeChoice,
 * uses it up.
 */
#include "player/DanmakuSourcesPresenter.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "match/MatchsViewController.h"
#include "player/MatchWindowPresenter.h"
#include "player/PlayerViewController.h"
#include "player/settings/DanmakuSourcesViewController.h"
#include "session/DanmakuSourceList.h"
#include "session/PlaybackSession.h"
#include "ui/WindowController.h"

DanmakuSourcesPresenter::DanmakuSourcesPresenter(PlayerViewController* screen, PlaybackSession* session)
    : QObject(screen), screen_(screen), session_(session) {
    connect(session->danmakuSources(), &DanmakuSourceList::offered, this,
            &DanmakuSourcesPresenter::showOffer);
}

DanmakuSourcesViewController* DanmakuSourcesPresenter::panel() const {
    return panel_;
}

void DanmakuSourcesPresenter::present(QWidget* anchor) {
    if (!screen_ || !session_) {
        return;
    }
    screen_->dismissPresentedPanels();
    auto* panel = new DanmakuSourcesViewController(session_->danmakuSources());
    // Holds a guarded pointer of its own, so a panel that outlives the session reads position 0
    // instead of a dead object.
    panel->setPositionSource([session = session_] { return session ? session->position() : 0.0; });
    connect(panel, &DanmakuSourcesViewController::searchRequested, this,
            &DanmakuSourcesPresenter::searchForSource);
    connect(panel, &DanmakuSourcesViewController::fileRequested, this, [this] {
        // The dialog takes the focus, which closes a popover anyway.
        screen_->dismissPresentedPanels();
        screen_->pickFile();
    });
    connect(panel, &DanmakuSourcesViewController::addressRequested, this,
            &DanmakuSourcesPresenter::askAddress);
    panel_ = panel;
    screen_->presentPanel(panel, anchor);
}

void DanmakuSourcesPresenter::searchForSource() {
    if (!screen_ || !session_ || !session_->item()) {
        return;
    }
    screen_->dismissPresentedPanels();
    screen_->showMatchWindow(false, std::nullopt, session_->item());
    // Set after showing: showing the window for the item's own match clears it.
    searching_ = true;
    if (WindowController* window = screen_->matchWindowController()) {
        if (window->window()) {
            window->window()->setWindowTitle(tr("添加弹幕源"));
        }
    }
}

// The caller must try this before treating a choice as the item's own match, since false means
// just that. The flag is cleared on the first choice, so one search adds at most one episode.
bool DanmakuSourcesPresenter::takeChoice(MatchsViewController* panel, qint64 episodeId) {
    if (!searching_ || !session_ || !panel) {
        return false;
    }
    searching_ = false;
    const std::optional<Match> choice = MatchWindowPresenter::choiceFor(*panel, episodeId);
    QString name =
        choice ? QStringLiteral("%1 %2").arg(choice->animeTitle, choice->episodeTitle).trimmed() : QString();
    // Without titles the id has to serve as the name: episode 42 becomes "剧集 42". If only one
    // title is there, trimmed() has already removed the stray space.
    if (name.isEmpty()) {
        name = tr("剧集 %1").arg(episodeId);
    }
    session_->danmakuSources()->addEpisode(episodeId, name);
    return true;
}

void DanmakuSourcesPresenter::askAddress() {
    if (!screen_ || !session_) {
        return;
    }
    screen_->dismissPresentedPanels();
    bool ok = false;
    const QString text =
        QInputDialog::getText(screen_, tr("添加网址"), tr("弹幕文件的 http(s) 地址（XML 或 JSON）："),
                              QLineEdit::Normal, QString(), &ok);
    // The dialog runs its own event loop, during which the session can go away, so it is checked
    // again.
    if (!ok || text.trimmed().isEmpty() || !session_) {
        return;
    }
    // Completes loose input: a bare host name gets http, while an absolute file path becomes a
    // file URL and is turned down by the scheme test below.
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QMessageBox::warning(screen_, tr("添加网址"), tr("只能添加 http 或 https 地址"));
        return;
    }
    session_->danmakuSources()->addAddress(url);
}

void DanmakuSourcesPresenter::showOffer(const QString& question) {
    if (!screen_ || !session_) {
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, tr("弹幕偏移"), question,
                                QMessageBox::Yes | QMessageBox::No, screen_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPointer<DanmakuSourceList> list(session_->danmakuSources());
    // Only this item's offer: a later item made its own.
    const QString asked = question;
    // open() returns at once, so the answer may come after the list is gone or holds another
    // question; it is then dropped. Any result but Yes declines.
    connect(box, &QMessageBox::finished, this, [list, asked](int result) {
        if (!list || list->offeredQuestion() != asked) {
            return;
        }
        if (result == QMessageBox::Yes) {
            list->acceptOffered();
        } else {
            list->declineOffered();
        }
    });
    box->open();
    emit offerShown(question);
}
