#pragma once

#include <QPointer>
#include <functional>

#include "ui/ViewController.h"

class DanmakuSegmentModel;
class DanmakuSourceList;
class DanmakuSourceModel;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

// The "弹幕来源" panel: the playing item's sources as rows (switch, count, offset, segments,
// state), with what changes them: nudging the selected row's offset (the buttons, or "[" "]"
// by 0.1 s, with Ctrl by 1 s), removing it, adding a source by search, file or address, and
// "自动对齐" (Ctrl+Shift+A), whose findings are shown and applied only by "应用对齐" (Ctrl+Return).
// Below the rows, the selected source's segments: each from a time on (typed, or taken from
// the playing position) with its offset, added and removed there; the segments column of
// the rows still takes them as text.
//
// What needs a dialog or another panel (a file, an address, the search) is asked of the
// screen by signal.
class DanmakuSourcesViewController : public ViewController {
    Q_OBJECT

public:
    explicit DanmakuSourcesViewController(DanmakuSourceList* list, QWidget* parent = nullptr);

    QTableView* tableView() const { return table_; }
    DanmakuSourceModel* model() const { return model_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* alignButton() const { return align_; }
    QPushButton* applyButton() const { return apply_; }
    QTableView* segmentView() const { return segmentView_; }
    DanmakuSegmentModel* segmentModel() const { return segmentModel_; }
    // Where the playing position (seconds of video) is read for a segment taken from it.
    void setPositionSource(std::function<double()> source) { position_ = std::move(source); }

    // The selected row's offset moved by seconds.
    void nudge(double seconds);
    void removeSelected();
    void onClickAlign();
    // Applies every finding the last alignment made.
    void onClickApply();
    // A segment of the selected source from the playing position on.
    void onClickAddSegment();
    // The selected segment from the playing position on.
    void onClickSegmentHere();
    void onClickRemoveSegment();

signals:
    void searchRequested();
    void fileRequested();
    void addressRequested();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    int selectedRow() const;
    int selectedSegment() const;
    void selectSegment(int row);
    void updateSegmentButtons();
    void updateState();
    void buildSegmentEditor(QVBoxLayout* layout);

    QPointer<DanmakuSourceList> list_;
    DanmakuSourceModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* align_ = nullptr;
    QPushButton* apply_ = nullptr;
    DanmakuSegmentModel* segmentModel_ = nullptr;
    QTableView* segmentView_ = nullptr;
    QPushButton* addSegment_ = nullptr;
    QPushButton* segmentHere_ = nullptr;
    QPushButton* removeSegment_ = nullptr;
    std::function<double()> position_;
    bool aligning_ = false;
    int selected_ = -1;
    int selectedSegment_ = -1;
};
