/*
 * Edits the bindings in the ActionTable through a table of slots, a recorder and a row that asks
 * about conflicts. A recorded binding reaches take(), which either hands it to assign() or parks
 * it in pending_ until onClickReplace() or onClickCancelConflict() settles it. The slot being
 * edited is the table view's current index, read through currentAction() and currentColumn().
 * Changes are written to the ActionTable, whose bindingsChanged signal refreshes both the model
 * and, through updateState(), the labels and buttons.
 */
#include "player/shortcuts/ShortcutsViewController.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "player/shortcuts/BindingRecorder.h"
#include "player/shortcuts/ShortcutModel.h"
#include "session/ActionTable.h"

ShortcutsViewController::ShortcutsViewController(ActionTable* actions, QWidget* parent)
    : ViewController(parent), actions_(actions), model_(new ShortcutModel(actions, this)) {
    setTitle(tr("快捷键"));
}

// stop() emits nothing, so the end is announced here; otherwise listeners would go on waiting for
// a recording that is gone. The recorder is a child widget and still exists at this point.
ShortcutsViewController::~ShortcutsViewController() {
    if (recorder_ && recorder_->isRecording()) {
        recorder_->stop();
        emit recordingChanged(false);
    }
}

void ShortcutsViewController::loadView() {
    setPreferredContentSize(QSize(620, 520));
}

void ShortcutsViewController::viewDidLoad() {
    QVBoxLayout* layout = makePanelLayout(tr("快捷键"));

    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without edit triggers, a double click or Return opens no cell editor and is left to the
    // activated signal.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(ShortcutModel::group, 80);
    table_->setColumnWidth(ShortcutModel::action, 180);
    table_->setColumnWidth(ShortcutModel::first, 150);
    table_->setWordWrap(false);
    table_->setStyleSheet(QStringLiteral(
        "QTableView { background: transparent; color: #f0f0f0; gridline-color: #444; }"
        "QHeaderView::section { background: #2a2a2e; color: #d0d0d0; border: none; padding: 2px 4px; }"));
    layout->addWidget(table_, 1);
    // A double click, or Return on the chosen slot.
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        // The other columns are ignored here because currentColumn() would treat them as the first
        // slot.
        if (index.column() == ShortcutModel::first || index.column() == ShortcutModel::second) {
            onClickRecord();
        }
    });
    // setModel() installs a new selection model, so this connection has to come after it.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ShortcutsViewController::updateState);

    recorder_ = new BindingRecorder(this);
    layout->addWidget(recorder_);
    // The list has the keys back once a binding is taken or given up.
    connect(recorder_, &BindingRecorder::recorded, this, [this](const Binding& binding) {
        // The end of recording is announced and the focus returned first; take() comes last
        // because it may open the conflict question.
        emit recordingChanged(false);
        table_->setFocus(Qt::OtherFocusReason);
        take(binding);
    });
    connect(recorder_, &BindingRecorder::cancelled, this, [this] {
        emit recordingChanged(false);
        table_->setFocus(Qt::OtherFocusReason);
        updateState();
    });

    auto* conflictRow = new QHBoxLayout;
    conflict_ = new QLabel(this);
    conflict_->setWordWrap(true);
    conflict_->setStyleSheet(QStringLiteral("QLabel { color: #ff8b8b; }"));
    const auto button = [this](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        // In a dialog, an auto-default button would take Return, which here records the chosen
        // slot.
        b->setAutoDefault(false);
        // Clicking a button leaves the focus in the table; only Tab moves it to the button.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    replace_ = button(tr("替换"), [this] { onClickReplace(); });
    cancel_ = button(tr("取消"), [this] { onClickCancelConflict(); });
    conflictRow->addWidget(conflict_, 1);
    conflictRow->addWidget(replace_);
    conflictRow->addWidget(cancel_);
    layout->addLayout(conflictRow);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(tr("录制"), [this] { onClickRecord(); }));
    buttons->addWidget(button(tr("清除"), [this] { onClickClear(); }));
    buttons->addStretch(1);
    buttons->addWidget(button(tr("恢复默认"), [this] { onClickReset(); }));
    buttons->addWidget(button(tr("全部恢复默认"), [this] { onClickResetAll(); }));
    layout->addLayout(buttons);

    note_ = new QLabel(this);
    note_->setWordWrap(true);
    layout->addWidget(note_);

    if (actions_) {
        connect(actions_, &ActionTable::bindingsChanged, this, &ShortcutsViewController::updateState);
    }
    selectSlot(ActionTable::actions().front().name(), ShortcutModel::first);
    updateState();
    // The list has the keys once the panel shows: arrows choose a slot, Return records.
    QTimer::singleShot(0, table_, [table = table_] { table->setFocus(Qt::OtherFocusReason); });
}

// Empty both before the view is loaded and when no cell is current, and callers take that as
// nothing to act on.
QString ShortcutsViewController::currentAction() const {
    return table_ ? model_->actionAt(table_->currentIndex().row()) : QString();
}

// Everything but the second slot counts as the first, so recording with the action's name selected
// sets its main binding.
int ShortcutsViewController::currentColumn() const {
    const int column = table_ ? table_->currentIndex().column() : -1;
    return column == ShortcutModel::second ? ShortcutModel::second : ShortcutModel::first;
}

void ShortcutsViewController::selectSlot(const QString& id, int column) {
    // table_ is null until viewDidLoad() has run, so the view must be loaded before the table is
    // used.
    view();
    const int row = model_->rowOf(id);
    // An unknown id leaves the selection as it was.
    if (row < 0) {
        return;
    }
    const QModelIndex index =
        model_->index(row, column == ShortcutModel::second ? ShortcutModel::second : ShortcutModel::first);
    table_->setCurrentIndex(index);
    table_->scrollTo(index);
}

void ShortcutsViewController::onClickRecord() {
    // Before the view is loaded currentAction() is empty, so the test ends before it reaches the
    // null recorder_.
    if (currentAction().isEmpty() || recorder_->isRecording()) {
        return;
    }
    // A new recording drops a conflict question still open, as if it had been cancelled.
    pending_.reset();
    updateState();
    // Listeners hear of the recording before the recorder grabs the keyboard and mouse.
    emit recordingChanged(true);
    recorder_->start();
}

void ShortcutsViewController::take(const Binding& binding) {
    const QString id = currentAction();
    if (!actions_ || id.isEmpty() || binding.isNull()) {
        return;
    }
    QStringList others = actions_->bindings().actionsFor(binding);
    // The action's own use of the binding is no conflict: recording it again, or moving it to the
    // other slot, goes straight to assign().
    others.removeAll(id);
    if (others.isEmpty()) {
        assign(id, currentColumn(), binding);
        return;
    }
    // The id and column are stored because the selection can move while the question is open; the
    // answer must still apply to the slot that was recorded.
    pending_ = Pending{id, currentColumn(), binding, others};
    updateState();
}

void ShortcutsViewController::onClickReplace() {
    if (!pending_ || !actions_) {
        return;
    }
    // The question is copied and closed before the table changes, so an updateState() run through
    // bindingsChanged does not show it again.
    const Pending pending = *pending_;
    pending_.reset();
    for (const QString& other : pending.others) {
        // The other action loses only this binding, and its later ones move up: B, C without B
        // leaves C in the first slot.
        QList<Binding> kept = actions_->bindings().bindings(other);
        kept.removeAll(pending.binding);
        actions_->setBindings(other, kept);
    }
    assign(pending.id, pending.column, pending.binding);
}

void ShortcutsViewController::onClickCancelConflict() {
    pending_.reset();
    updateState();
}

// Slots are list positions without gaps. With A, B, putting C in the second slot gives A, C; with
// no bindings, C for the second slot lands in the first. Both callers have checked actions_.
void ShortcutsViewController::assign(const QString& id, int column, const Binding& binding) {
    // Bindings beyond kMaxPerAction are dropped as soon as a slot is assigned.
    QList<Binding> chosen = actions_->bindings().bindings(id).mid(0, KeyBindings::kMaxPerAction);
    const int slot = column == ShortcutModel::second ? 1 : 0;
    // Removing the binding first prevents duplicates, and it shifts the list before the slot is
    // looked up. With A, B, putting A in the second slot leaves B, then appends A, giving B, A;
    // putting B in the first leaves A, which B then replaces.
    chosen.removeAll(binding);
    if (slot < chosen.size()) {
        chosen[slot] = binding;
    } else {
        chosen.append(binding);
    }
    actions_->setBindings(id, chosen);
    updateState();
}

void ShortcutsViewController::onClickClear() {
    const QString id = currentAction();
    if (!actions_ || id.isEmpty()) {
        return;
    }
    // With A, B, clearing the first slot leaves B, which moves up into it; clearing the second
    // leaves A.
    QList<Binding> all = actions_->bindings().bindings(id);
    // The second slot holds everything after the first.
    all =
        currentColumn() == ShortcutModel::second ? all.mid(0, 1) : all.mid(1, KeyBindings::kMaxPerAction - 1);
    actions_->setBindings(id, all);
}

void ShortcutsViewController::onClickReset() {
    const QString id = currentAction();
    if (actions_ && !id.isEmpty()) {
        // The question is dropped first, so an updateState() run through bindingsChanged finds
        // none pending.
        pending_.reset();
        actions_->resetBindings(id);
    }
}

void ShortcutsViewController::onClickResetAll() {
    if (actions_) {
        pending_.reset();
        actions_->resetAllBindings();
    }
}

void ShortcutsViewController::updateState() {
    // The labels and buttons exist only once viewDidLoad() has built them; until then there is
    // nothing to update.
    if (!conflict_) {
        return;
    }
    const bool asking = pending_.has_value();
    if (asking) {
        QStringList names;
        for (const QString& other : pending_->others) {
            names.append(ActionTable::find(other)->displayText());
        }
        // The two-argument arg() fills both places in one pass, so a percent sign in a binding's
        // text is not taken for a placeholder. Both uses of %2 get the same names.
        conflict_->setText(tr("“%1”已用于“%2”。替换后，“%2”不再使用它。")
                               .arg(pending_->binding.displayText(), names.join(QStringLiteral("、"))));
    }
    conflict_->setVisible(asking);
    replace_->setVisible(asking);
    cancel_->setVisible(asking);
    // The note covers conflicts already stored in the table, apart from the question about a newly
    // recorded binding.
    note_->setText(model_->hasConflicts()
                       ? tr("红色的快捷键同时用于几个操作，只有排在前面的操作会响应：请修改其中一个。")
                       : tr("选择一格后按“录制”（或双击它），再按下新的快捷键。"));
}
