#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

#include "files/File.h"
#include "network/Match.h"

class MatchsViewController;
class MatchsViewControllerDelegate;
class NetworkManager;
class QWidget;
class WindowController;

// The floating match window of the player screen: at most one at a time, for one file. A new
// one replaces the old; closing it by hand forgets it.
class MatchWindowPresenter final : public QObject {
    Q_OBJECT

public:
    // Panels ask the service through network.
    MatchWindowPresenter(QWidget* owner, NetworkManager& network);
    ~MatchWindowPresenter() override;

    // Opens the panel for file: with the given matches, or (none given) the panel asks the
    // service itself. The panel reports to delegate.
    void show(bool isMatched, const std::optional<QList<Match>>& matches, const FileRef& file,
              MatchsViewControllerDelegate* delegate);
    void close();
    WindowController* windowController() const { return controller_.data(); }

    // The chosen episode with its titles, when the panel's list or its episode search held it.
    static std::optional<Match> choiceFor(const MatchsViewController& panel, qint64 episodeId);

signals:
    void shown();

private:
    QPointer<QWidget> owner_;
    QPointer<WindowController> controller_;
    NetworkManager& network_;
};
