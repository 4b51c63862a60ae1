/*
 * Builds the panel that edits danmaku sources and keeps its buttons, message and selection in step
 * with the source list. User actions change the list or the segment model directly; the list's
 * signals then lead to updateState(), which recomputes the display from the list's current
 * contents. Two remembered rows, one for the source and one for its segment, carry the selection
 * across the model resets that such changes cause. Both are checked against the current row counts
 * before use, since a change may have shortened either table.
 */
#include "player/settings/DanmakuSourcesViewController.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "danmaku/DanmakuSource.h"
#include "player/settings/DanmakuSegmentModel.h"
#include "player/settings/DanmakuSourceModel.h"
#include "session/DanmakuSourceList.h"

// The models are made here rather than with the views, so they can be used before the view loads,
// and their connections to the list are older than the ones viewDidLoad() makes.
DanmakuSourcesViewController::DanmakuSourcesViewController(DanmakuSourceList* list, QWidget* parent)
    : ViewController(parent),
      list_(list),
      model_(new DanmakuSourceModel(list, this)),
      segmentModel_(new DanmakuSegmentModel(list, this)) {
    setTitle(tr("弹幕来源"));
}

void DanmakuSourcesViewController::loadView() {
    setPreferredContentSize(QSize(720, 470));
}

void DanmakuSourcesViewController::viewDidLoad() {
    QVBoxLayout* layout = makePanelLayout(tr("弹幕来源"));

    table_ = new QTableView(this);
    // setModel() gives the view a new selection model, so it has to come before the connection to
    // selectionModel() below. A later setModel() would leave that connection on the old one.
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(DanmakuSourceModel::name, QHeaderView::Interactive);
    table_->setColumnWidth(DanmakuSourceModel::name, 200);
    table_->setColumnWidth(DanmakuSourceModel::count, 120);
    table_->setColumnWidth(DanmakuSourceModel::offset, 80);
    table_->setColumnWidth(DanmakuSourceModel::segments, 120);
    table_->setWordWrap(false);
    // Light text on the panels' dark ground, as their other rows have.
    table_->setStyleSheet(QStringLiteral(
        "QTableView { background: transparent; color: #f0f0f0; gridline-color: #444; }"
        "QHeaderView::section { background: #2a2a2e; color: #d0d0d0; border: none; padding: 2px 4px; }"));
    layout->addWidget(table_, 1);
    // The rows are read again whenever the list changes, which clears the selection: the row
    // the user chose is kept here and selected again.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = table_->selectionModel()->selectedRows();
        // An empty selection is passed over, so selected_ keeps its row when the selection is
        // merely cleared.
        if (!rows.isEmpty()) {
            // A segment row means something just within its own source. Going from source 0 to
            // source 1 forgets it, while selecting source 0 again after a refresh keeps it.
            if (rows.front().row() != selected_) {
                selectedSegment_ = -1;
            }
            selected_ = rows.front().row();
            segmentModel_->setSource(selected_);
            updateSegmentButtons();
        }
    });

    const auto button = [this](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        // Without auto-default, Enter in a dialog does not press one of these buttons. With tab
        // focus alone, a mouse click leaves the keyboard focus where it was, for example in the
        // table.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* nudges = new QHBoxLayout;
    nudges->addWidget(new QLabel(tr("所选来源的偏移："), this));
    nudges->addWidget(button(QStringLiteral("\u22121 s"), [this] { nudge(-1); }));
    nudges->addWidget(button(QStringLiteral("\u22120.1 s"), [this] { nudge(-0.1); }));
    nudges->addWidget(button(QStringLiteral("+0.1 s"), [this] { nudge(0.1); }));
    nudges->addWidget(button(QStringLiteral("+1 s"), [this] { nudge(1); }));
    nudges->addStretch(1);
    nudges->addWidget(button(tr("移除"), [this] { removeSelected(); }));
    layout->addLayout(nudges);

    auto* adds = new QHBoxLayout;
    adds->addWidget(button(tr("搜索添加…"), [this] { emit searchRequested(); }));
    adds->addWidget(button(tr("添加文件…"), [this] { emit fileRequested(); }));
    adds->addWidget(button(tr("添加网址…"), [this] { emit addressRequested(); }));
    adds->addStretch(1);
    align_ = button(tr("自动对齐"), [this] { onClickAlign(); });
    apply_ = button(tr("应用对齐"), [this] { onClickApply(); });
    adds->addWidget(align_);
    adds->addWidget(apply_);
    layout->addLayout(adds);

    buildSegmentEditor(layout);

    message_ = new QLabel(this);
    message_->setWordWrap(true);
    layout->addWidget(message_);

    // Keys while the panel is open (the table takes plain letters for its search).
    const auto key = [this](const QKeySequence& sequence, auto slot) {
        auto* shortcut = new QShortcut(sequence, this);
        // The window context lets the keys work whichever widget of the panel's window has the
        // focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::Key_BracketLeft), [this] { nudge(-0.1); });
    key(QKeySequence(Qt::Key_BracketRight), [this] { nudge(0.1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), [this] { nudge(-1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_BracketRight), [this] { nudge(1); });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] { onClickAlign(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { onClickApply(); });

    if (list_) {
        // Qt runs slots in the order they were connected. The source model connected in its
        // constructor, so it has already reset its rows when updateState() selects the remembered
        // one again; the other way round the reset would clear that selection.
        connect(list_, &DanmakuSourceList::sourcesChanged, this, &DanmakuSourcesViewController::updateState);
        connect(list_, &DanmakuSourceList::alignmentFound, this, [this] {
            // The flag is cleared before the refresh, because updateState() keeps the align button
            // off and shows the progress text while it is set.
            aligning_ = false;
            updateState();
        });
    }
    updateState();
}

// Adds the segment buttons and table to the panel's layout. It has to run after table_ exists,
// whose style sheet it copies, and its place in viewDidLoad() puts the editor above the message
// label.
void DanmakuSourcesViewController::buildSegmentEditor(QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(tr("所选来源的分段："), this));
    const auto button = [this, buttons](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    addSegment_ = button(tr("从当前位置起分段"), [this] { onClickAddSegment(); });
    segmentHere_ = button(tr("起点设为当前位置"), [this] { onClickSegmentHere(); });
    removeSegment_ = button(tr("移除分段"), [this] { onClickRemoveSegment(); });
    buttons->addStretch(1);
    layout->addLayout(buttons);

    segmentView_ = new QTableView(this);
    segmentView_->setModel(segmentModel_);
    segmentView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    segmentView_->setSelectionMode(QAbstractItemView::SingleSelection);
    segmentView_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::SelectedClicked);
    segmentView_->verticalHeader()->hide();
    segmentView_->horizontalHeader()->setStretchLastSection(true);
    segmentView_->setColumnWidth(DanmakuSegmentModel::from, 120);
    segmentView_->setStyleSheet(table_->styleSheet());
    // A few rows: a release rarely needs more segments than that.
    segmentView_->setFixedHeight(92);
    connect(segmentView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = segmentView_->selectionModel()->selectedRows();
        // As with the sources, losing the selection does not forget the row; the buttons are
        // refreshed in both cases.
        if (!rows.isEmpty()) {
            selectedSegment_ = rows.front().row();
        }
        updateSegmentButtons();
    });
    layout->addWidget(segmentView_);
    // Delete takes the selected segment, as in any list; the row being typed in keeps its key.
    auto* remove = new QShortcut(QKeySequence::Delete, segmentView_);
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { onClickRemoveSegment(); });
    updateSegmentButtons();
}

// Returns the remembered segment if the current source still has that row, else -1. With 3 rows
// left, a remembered 3 gives -1, as the last valid row is 2.
int DanmakuSourcesViewController::selectedSegment() const {
    return selectedSegment_ >= 0 && selectedSegment_ < segmentModel_->rowCount() ? selectedSegment_ : -1;
}

// Stores the row first and then selects it in the view, whose handler writes the same value again.
// Passing -1 forgets the row without touching the view's selection.
void DanmakuSourcesViewController::selectSegment(int row) {
    selectedSegment_ = row;
    if (segmentView_ && row >= 0 && row < segmentModel_->rowCount()) {
        segmentView_->selectRow(row);
    }
    updateSegmentButtons();
}

void DanmakuSourcesViewController::updateSegmentButtons() {
    // The buttons are made together in buildSegmentEditor(), so this one pointer tells whether
    // they exist yet.
    if (!addSegment_) {
        return;
    }
    const bool source = segmentModel_->source() >= 0;
    // Adding needs a chosen source and a way to read the playing position. setPositionSource()
    // does not call this method, so a position source set after loading shows in the buttons at
    // the next refresh.
    addSegment_->setEnabled(source && position_);
    segmentHere_->setEnabled(selectedSegment() >= 0 && position_);
    removeSegment_->setEnabled(selectedSegment() >= 0);
}

void DanmakuSourcesViewController::onClickAddSegment() {
    if (position_) {
        selectSegment(segmentModel_->addAt(position_()));
    }
}

void DanmakuSourcesViewController::onClickSegmentHere() {
    if (position_ && selectedSegment() >= 0) {
        // The row to select is taken from moveTo() and not assumed to be the old one.
        selectSegment(segmentModel_->moveTo(selectedSegment(), position_()));
    }
}

void DanmakuSourcesViewController::onClickRemoveSegment() {
    if (selectedSegment() >= 0) {
        segmentModel_->remove(selectedSegment());
        // After a removal the old number may stand for another segment: with row 1 of three gone,
        // the former row 2 is now row 1. Forgetting the number keeps a second click from removing
        // that one too.
        selectSegment(-1);
    }
}

// Returns the remembered source row, or -1 if the list is gone or has become too short. A
// selected_ of -1 passes the comparison and is returned as it is.
int DanmakuSourcesViewController::selectedRow() const {
    return list_ && selected_ < list_->count() ? selected_ : -1;
}

void DanmakuSourcesViewController::nudge(double seconds) {
    const int row = selectedRow();
    if (!list_ || row < 0 || row >= list_->count()) {
        return;
    }
    // setOffset() takes the full offset, not a difference, so the step is added to the current
    // value: 1.5 nudged by -0.1 becomes 1.4.
    list_->setOffset(row, list_->sources()[static_cast<size_t>(row)].offset + seconds);
}

void DanmakuSourcesViewController::removeSelected() {
    const int row = selectedRow();
    if (list_ && row >= 0) {
        // Forgotten before the call, so that an updateState() run from within remove() does not
        // select the source that moved up into this row.
        selected_ = -1;
        list_->remove(row);
    }
}

void DanmakuSourcesViewController::onClickAlign() {
    if (!list_) {
        return;
    }
    // Set before align(), so that a finding signalled during the call can clear it again; set
    // afterwards, it would stay on with nothing left to end it.
    aligning_ = true;
    list_->align();
    updateState();
}

void DanmakuSourcesViewController::onClickApply() {
    if (!list_) {
        return;
    }
    // The apply button is enabled as soon as one row has a finding, so rows without one are passed
    // to applyAlignment() too.
    for (int i = 0; i < list_->count(); ++i) {
        list_->applyAlignment(i);
    }
}

// Recomputes buttons, message and selection from the list. The message goes by priority: a running
// alignment, then findings, sources still loading, an empty list, and last the hint on editing.
// Before viewDidLoad() has made the label it does nothing.
void DanmakuSourcesViewController::updateState() {
    if (!list_ || !message_) {
        return;
    }
    const int selected = selectedRow();
    bool found = false;
    QStringList findings;
    const auto& alignments = list_->alignments();
    for (size_t i = 0; i < alignments.size(); ++i) {
        if (alignments[i]) {
            // An alignment that found nothing is still reported in the message, but it does not
            // enable the apply button.
            found = found || alignments[i]->found;
            findings << DanmakuSourceList::sourceErrorText(static_cast<int>(i), alignments[i]->description());
        }
    }
    int usable = 0;
    for (const DanmakuSource& source : list_->sources()) {
        usable += source.enabled && !source.error ? 1 : 0;
    }
    // Aligning needs two sources to compare. Of three sources with one switched off and one
    // failed, a single usable one is left and the button stays off.
    align_->setEnabled(usable >= 2 && !aligning_);
    apply_->setEnabled(found);
    QString text;
    if (aligning_) {
        text = tr("正在对齐…");
    } else if (!findings.isEmpty()) {
        text = findings.join(QLatin1Char('\n'));
    } else if (list_->pending() > 0) {
        text = tr("正在加载 %1 个来源…").arg(list_->pending());
    } else if (list_->count() == 0) {
        text = tr("还没有弹幕来源");
    } else {
        text = tr("双击偏移或分段可直接输入；分段写作“12:00 −85”，多个用分号隔开，也可在下方逐条编辑");
    }
    message_->setText(text);
    if (selected >= 0 && selected < list_->count()) {
        // This fires the selection handler, which hands the row to the segment model again. As the
        // row is the same, the remembered segment survives for the last step below.
        table_->selectRow(selected);
    }
    // The segments' rows are read again with the list too.
    selectSegment(selectedSegment());
}
