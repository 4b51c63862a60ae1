/*
 * Shows the danmaku block rules in a table and lets the user add, edit, remove, import and export
 * them. The table reads rules_, a copy of the block list's rules, while edits go to blockList_ by
 * row number; the copy therefore has to be reloaded after each change so that rows and rules keep
 * matching. Adding and editing share one modal alert, and import and export share one file dialog.
 * Dialogs and file work can outlast this view, so their callbacks check a QPointer first.
 */
#include "settings/BlockListViewController.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

#include "settings/TextFieldAlert.h"
#include "storage/Preferences.h"
#include "ui/TitleTableViewCell.h"

BlockListViewController::BlockListViewController(Preferences& preferences, QWidget* parent)
    : ViewController(parent),
      blockList_(preferences),
      rules_(blockList_.rules()),
      addButton_(new QPushButton(tr("添加…"), this)),
      editButton_(new QPushButton(tr("编辑…"), this)),
      removeButton_(new QPushButton(tr("删除"), this)),
      importButton_(new QPushButton(tr("导入…"), this)),
      exportButton_(new QPushButton(tr("导出…"), this)),
      statusLabel_(new QLabel(this)) {
    setTitle(tr("屏蔽设置"));
    // Plain text, because the label shows lines from imported files and file paths, which could
    // otherwise be read as markup.
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setWordWrap(true);
    statusLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(addButton_, &QPushButton::clicked, this, &BlockListViewController::onClickAdd);
    connect(editButton_, &QPushButton::clicked, this, &BlockListViewController::onClickEdit);
    connect(removeButton_, &QPushButton::clicked, this, &BlockListViewController::onClickRemove);
    connect(importButton_, &QPushButton::clicked, this, &BlockListViewController::onClickImport);
    connect(exportButton_, &QPushButton::clicked, this, &BlockListViewController::onClickExport);
}

BlockListViewController::~BlockListViewController() = default;

// Builds the table on first use, together with the scroll view that holds it. Later calls return
// the same table, so any method may call this without regard to order.
TableView* BlockListViewController::tableView() {
    if (!tableView_) {
        auto* table = new TableView;
        table->setDataSource(this);
        table->setDelegate(this);
        table->registerNibCell<TitleTableViewCell>();
        QPointer<BlockListViewController> self(this);
        table->setDoubleAction([self](TableView*) {
            if (self) self->onClickEdit();
        });
        tableView_ = table;
        scrollView_ = new ScrollView(table, this);
    }
    return tableView_;
}

void BlockListViewController::loadView() {
    setPreferredContentSize(QSize(420, 460));
}

void BlockListViewController::viewDidLoad() {
    auto* hint = new QLabel(
        tr("每行一条规则：普通文字屏蔽含有它的弹幕（不分大小写和全半角），/正则表达式/ 屏蔽匹配的弹幕，"
           "user:ID 屏蔽该用户的弹幕。"),
        this);
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);

    auto* edits = new QHBoxLayout;
    edits->addWidget(addButton_);
    edits->addWidget(editButton_);
    edits->addWidget(removeButton_);
    edits->addStretch(1);
    edits->addWidget(importButton_);
    edits->addWidget(exportButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    // Called for its side effect: scrollView_ is set when the table is made, and the next line
    // needs it.
    tableView();
    layout->addWidget(scrollView_, 1);
    layout->addLayout(edits);
    layout->addWidget(statusLabel_);
    reload();
}

void BlockListViewController::reload() {
    // The copy is renewed before the table reloads, because the row count and the cells are taken
    // from it.
    rules_ = blockList_.rules();
    tableView()->reloadData();
}

void BlockListViewController::changed() {
    reload();
}

int BlockListViewController::numberOfRowsInTableView(TableView*) {
    return static_cast<int>(rules_.size());
}

double BlockListViewController::tableViewHeightOfRow(TableView*, int) {
    return kRowHeight;
}

QWidget* BlockListViewController::tableViewViewForRow(TableView* tableView, int row) {
    if (row < 0 || row >= rules_.size()) return nullptr;
    auto* cell = tableView->dequeueReusableCell<TitleTableViewCell>();
    // A reused cell may still hold another row's text, so the text is set each time.
    cell->label()->setText(rules_[row]);
    return cell;
}

// Runs the alert and passes what is typed to take, which stores the rule or returns why it was
// refused. The view is reloaded only if a rule was taken, so a cancelled alert changes nothing.
void BlockListViewController::runRuleAlert(const QString& message, const QString& text,
                                           const std::function<std::optional<Error>(const QString&)>& take) {
    QPointer<TextFieldAlert> alert =
        new TextFieldAlert(message, tr("文字、/正则表达式/ 或 user:用户ID"), QSize(300, 25), this);
    alert->textField()->setText(text);
    alert->textField()->setPlaceholderText(tr("如：剧透"));
    bool taken = false;
    // Capturing by reference works because runModal() returns before this function does; take and
    // taken outlive every call of the validator.
    alert->setValidator([&take, &taken](const QString& typed) -> std::optional<QString> {
        if (const std::optional<Error> refusal = take(typed)) {
            return refusal->description();
        }
        taken = true;
        return std::nullopt;
    });
    // The modal alert runs its own event loop, in which this view, and the alert as its child, can
    // be destroyed. Both are therefore checked again afterwards, and members are touched only
    // through self.
    QPointer<BlockListViewController> self(this);
    emit alertWillRun(alert);
    if (alert) alert->runModal();
    if (alert) delete alert.data();
    if (self && taken) {
        changed();
    }
}

void BlockListViewController::onClickAdd() {
    runRuleAlert(tr("添加屏蔽规则"), QString(),
                 [this](const QString& typed) { return blockList_.add(typed); });
}

void BlockListViewController::onClickEdit() {
    const int row = tableView()->selectedRow();
    // Without a valid selection there is nothing to edit. The same row number then serves for the
    // text shown and for the rule replaced.
    if (row < 0 || row >= rules_.size()) return;
    runRuleAlert(tr("编辑屏蔽规则"), rules_[row],
                 [this, row](const QString& typed) { return blockList_.replace(row, typed); });
}

void BlockListViewController::onClickRemove() {
    const int row = tableView()->selectedRow();
    if (row < 0 || row >= rules_.size()) return;
    // When the block list reports that nothing was removed, the table stays as it is.
    if (blockList_.remove(row)) {
        changed();
    }
}

// Opens the dialog and returns at once; picked is called later, when a file is chosen, and not at
// all if the user cancels. The connection below holds its own copy of picked, since the caller's
// is gone by then.
void BlockListViewController::openFileDialog(bool save, const std::function<void(const QString&)>& picked) {
    auto* dialog = new QFileDialog(this, save ? tr("导出屏蔽列表") : tr("导入屏蔽列表"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters({tr("文本文件 (*.txt)"), tr("所有文件 (*)")});
    // Completes a name typed without an ending: "rules" becomes "rules.txt".
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (save) {
        dialog->selectFile(tr("弹幕屏蔽列表.txt"));
    }
    QPointer<BlockListViewController> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self, picked](const QString& path) {
        if (self && !path.isEmpty()) picked(path);
    });
    // Emitted before the dialog opens, so that a listener can still reach it and set it up.
    emit fileDialogWillOpen(dialog);
    dialog->open();
}

void BlockListViewController::onClickImport() {
    openFileDialog(false, [this](const QString& path) {
        setTransferring(true);
        QPointer<BlockListViewController> self(this);
        blockList_.importFile(path, this, [self](Result<BlockList::Import> done) {
            if (!self) return;
            // The buttons come back before the result is shown, on failure as on success. Enabling
            // them leaves the status text alone, so the progress message stays until showStatus()
            // replaces it.
            self->setTransferring(false);
            if (!done) {
                self->showStatus(tr("导入失败：%1").arg(done.error().description()), true);
                emit self->transferDidFinish();
                return;
            }
            const BlockList::Import& import = done.value();
            QString text = tr("已导入 %1 条新规则").arg(import.added);
            if (!import.problems.isEmpty()) {
                // A file of many bad lines (not a list at all) names the first few.
                constexpr qsizetype kShown = 10;
                // With 12 bad lines, the first 10 are listed and the line added below says that 2
                // more follow; with 10 or fewer, std::min keeps first() within the list and no
                // such line is added.
                text +=
                    tr("，%1 行未导入：").arg(import.problems.size()) + QLatin1Char('\n') +
                    import.problems.first(std::min(kShown, import.problems.size())).join(QLatin1Char('\n'));
                if (import.problems.size() > kShown) {
                    text += QLatin1Char('\n') + tr("……另有 %1 行").arg(import.problems.size() - kShown);
                }
            }
            // Any line not imported marks the status as a failure, even when other rules were
            // added.
            self->showStatus(text, !import.problems.isEmpty());
            // An import that added nothing leaves the rules as they were, so the table keeps its
            // state.
            if (import.added > 0) {
                self->changed();
            }
            emit self->transferDidFinish();
        });
    });
}

void BlockListViewController::onClickExport() {
    openFileDialog(true, [this](const QString& path) {
        setTransferring(true);
        QPointer<BlockListViewController> self(this);
        // Counted when the export starts, so that rules edited while the file is being written do
        // not change the number reported.
        const qsizetype count = rules_.size();
        blockList_.exportFile(path, this, [self, path, count](std::optional<Error> error) {
            if (!self) return;
            self->setTransferring(false);
            if (error) {
                self->showStatus(tr("导出失败：%1").arg(error->description()), true);
            } else {
                // The path is filled in last, so a "%1" within it is not taken for a placeholder.
                self->showStatus(tr("已导出 %1 条规则到 %2").arg(count).arg(QDir::toNativeSeparators(path)),
                                 false);
            }
            emit self->transferDidFinish();
        });
    });
}

// Both buttons are disabled while a file is read or written, so neither can start a second
// transfer. Each completion above has to call this with false, or they would stay disabled.
void BlockListViewController::setTransferring(bool transferring) {
    importButton_->setEnabled(!transferring);
    exportButton_->setEnabled(!transferring);
    if (transferring) {
        showStatus(tr("正在读写文件…"), false);
    }
}

void BlockListViewController::showStatus(const QString& text, bool failure) {
    statusLabel_->setText(text);
    // An empty style sheet takes the red of an earlier failure away again.
    statusLabel_->setStyleSheet(failure ? QStringLiteral("color: #d70015;") : QString());
}
