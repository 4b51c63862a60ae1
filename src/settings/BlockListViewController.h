#pragma once

#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

#include "danmaku/BlockList.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

class Preferences;

class QFileDialog;
class QLabel;
class QPushButton;
class TextFieldAlert;

// The "屏蔽设置" panel: the danmaku block list, one rule a row, with add, edit (also a double
// click on a row) and remove, and import and export of the list as a plain text file.
//
// Rules are typed into an alert that refuses a rule the list cannot take (an invalid pattern, a
// rule it holds already) with the reason under the field, and stays open until the rule is
// corrected or the user cancels: nothing refused is stored. What the list takes is stored at
// once (BlockList), and the playing video hears of it from the preferences and applies it
// without reloading. Import and export read and write on a worker thread; the outcome shows in
// the panel's status line.
class BlockListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    Q_OBJECT

public:
    static constexpr double kRowHeight = 30;

    explicit BlockListViewController(Preferences& preferences, QWidget* parent = nullptr);
    ~BlockListViewController() override;

    // The rules as the rows show them.
    const QStringList& dataSource() const { return rules_; }
    TableView* tableView();
    QPushButton* addButton() const { return addButton_; }
    QPushButton* editButton() const { return editButton_; }
    QPushButton* removeButton() const { return removeButton_; }
    QPushButton* importButton() const { return importButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    // What the last import or export did, or why it failed.
    QLabel* statusLabel() const { return statusLabel_; }

    void onClickAdd();
    // Edits, removes the selected row; nothing when no row is selected.
    void onClickEdit();
    void onClickRemove();
    void onClickImport();
    void onClickExport();

    // TableViewDataSource, TableViewDelegate.
    int numberOfRowsInTableView(TableView* tableView) override;
    QWidget* tableViewViewForRow(TableView* tableView, int row) override;
    double tableViewHeightOfRow(TableView* tableView, int row) override;

signals:
    // An alert or a file dialog is about to run (tests answer them from here).
    void alertWillRun(TextFieldAlert* alert);
    void fileDialogWillOpen(QFileDialog* dialog);
    // An import or export finished and the status line tells how.
    void transferDidFinish();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // Runs the rule alert, offering `text`; `take` stores what is typed or gives the refusal.
    void runRuleAlert(const QString& message, const QString& text,
                      const std::function<std::optional<Error>(const QString&)>& take);
    void openFileDialog(bool save, const std::function<void(const QString&)>& picked);
    void reload();
    void changed();
    void showStatus(const QString& text, bool failure);
    void setTransferring(bool transferring);

    BlockList blockList_;
    QStringList rules_;
    QPointer<ScrollView> scrollView_;
    QPointer<TableView> tableView_;
    QPushButton* addButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};
