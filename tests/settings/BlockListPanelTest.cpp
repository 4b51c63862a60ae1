#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "settings/BlockListViewController.h"
#include "settings/TextFieldAlert.h"
#include "storage/Preferences.h"
#include "ui/TableView.h"
#include "ui/TitleTableViewCell.h"

namespace {

QStringList stored() {
    return Preferences::shared().danmakuBlockList();
}

struct Panel {
    Panel() {
        panel = std::make_unique<BlockListViewController>(Preferences::shared());
        // What the playing video hears of the list's changes.
        QObject::connect(&Preferences::shared(), &Preferences::changed, panel.get(), [this](KeyName key) {
            if (key == KeyName::danmakuBlockList) ++changes;
        });
        panel->view();
        panel->show();
    }
    TableView* table() { return panel->tableView(); }
    QStringList rows() {
        QStringList shown;
        for (int row = 0; row < table()->numberOfRows(); ++row) {
            shown << table()->viewAtRow<TitleTableViewCell>(row)->label()->text();
        }
        return shown;
    }
    // Presses `button`, and in the alert it opens types each text in turn and presses "确定",
    // noting what the alert says under the field each time it stays open; cancels at the end
    // if it is still open.
    void typeRules(QPushButton* button, const QStringList& texts) {
        typeRules([button] { button->click(); }, texts);
    }
    void typeRules(const std::function<void()>& open, const QStringList& texts) {
        refusals.clear();
        offered.clear();
        auto connection = QObject::connect(panel.get(), &BlockListViewController::alertWillRun,
                                           [this, texts](TextFieldAlert* alert) {
                                               QPointer<TextFieldAlert> guard(alert);
                                               QTimer::singleShot(0, alert, [this, guard, texts] {
                                                   offered = guard->textField()->text();
                                                   for (const QString& text : texts) {
                                                       if (!guard || !guard->isVisible()) return;
                                                       guard->textField()->setText(text);
                                                       guard->okButton()->click();
                                                       if (guard && guard->isVisible()) {
                                                           EXPECT_TRUE(guard->errorLabel()->isVisible());
                                                           refusals << guard->errorLabel()->text();
                                                       }
                                                   }
                                                   if (guard && guard->isVisible())
                                                       guard->cancelButton()->click();
                                               });
                                           });
        open();
        QObject::disconnect(connection);
    }
    // Presses import or export, picks `path` in the file dialog and waits for the outcome.
    bool transfer(QPushButton* button, const QString& path) {
        QSignalSpy finished(panel.get(), &BlockListViewController::transferDidFinish);
        auto connection = QObject::connect(
            panel.get(), &BlockListViewController::fileDialogWillOpen, [path](QFileDialog* dialog) {
                EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
                QPointer<QFileDialog> guard(dialog);
                QTimer::singleShot(0, dialog, [guard, path] {
                    if (!guard) return;
                    guard->selectFile(path);
                    static_cast<QDialog*>(guard.data())->accept();  // as "打开" or "保存" would
                });
            });
        button->click();
        QObject::disconnect(connection);
        return tovalu::test::waitFor([&] { return finished.count() == 1; });
    }
    QString status() { return panel->statusLabel()->text(); }

    std::unique_ptr<BlockListViewController> panel;
    int changes = 0;
    QStringList refusals;
    QString offered;
};

}  // namespace

TEST(BlockListPanel, AddsEditsAndRemovesRulesStoringEveryChange) {
    Preferences::shared().setDanmakuBlockList({"剧透"});
    Panel p;
    EXPECT_EQ(p.panel->title(), "屏蔽设置");
    EXPECT_EQ(p.rows(), QStringList{"剧透"});

    // Blanks around a rule go; each kind is stored as written.
    p.typeRules(p.panel->addButton(), {"  /spoil.*er/ "});
    p.typeRules(p.panel->addButton(), {"user:9f3a"});
    EXPECT_EQ(p.refusals, QStringList());
    EXPECT_EQ(stored(), (QStringList{"剧透", "/spoil.*er/", "user:9f3a"}));
    EXPECT_EQ(p.rows(), stored());
    EXPECT_EQ(p.changes, 2);

    // Editing offers the rule as it is and replaces it in place.
    p.table()->selectRow(1);
    p.typeRules(p.panel->editButton(), {"/spoil(er)?s?/"});
    EXPECT_EQ(p.offered, "/spoil.*er/");
    EXPECT_EQ(stored(), (QStringList{"剧透", "/spoil(er)?s?/", "user:9f3a"}));

    // A double click on a row edits it too; cancelling changes nothing.
    p.typeRules(
        [&p] {
            const QPoint at = p.table()->visualRect(p.table()->model()->index(2, 0)).center();
            QTest::mouseDClick(p.table()->viewport(), Qt::LeftButton, {}, at);
        },
        {});
    EXPECT_EQ(p.offered, "user:9f3a");
    EXPECT_EQ(p.changes, 3);

    p.table()->selectRow(0);
    p.panel->removeButton()->click();
    EXPECT_EQ(stored(), (QStringList{"/spoil(er)?s?/", "user:9f3a"}));
    EXPECT_EQ(p.rows(), stored());
    EXPECT_EQ(p.changes, 4);

    // Without a selected row, edit and remove do nothing.
    p.table()->clearSelection();
    p.panel->removeButton()->click();
    EXPECT_EQ(stored().size(), 2);
}

TEST(BlockListPanel, RefusesARuleWhereItIsTypedAndStoresNothing) {
    Preferences::shared().setDanmakuBlockList({"剧透", "user:7"});
    Panel p;
    // What is typed, and what the alert answers under the field.
    const struct {
        QString typed;
        QString refusal;
    } cases[] = {
        {"/(unclosed/", "正则表达式无效：/(unclosed/"},  // with the place and the reason
        {"/a{2,1}/", "正则表达式无效"},                  // compiles nowhere
        {"//", "正则表达式为空"},                        // would block everything
        {"user:", "后缺少用户 ID"},
        {"   ", "屏蔽规则为空"},
        {QString(1001, QLatin1Char('x')), "屏蔽规则过长"},
        {" 剧透 ", "已有这条屏蔽规则：剧透"},  // the same rule once trimmed
        {"user:7", "已有这条屏蔽规则"},
    };
    QStringList typed;
    for (const auto& c : cases) typed << c.typed;
    p.typeRules(p.panel->addButton(), typed);
    ASSERT_EQ(p.refusals.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(p.refusals[static_cast<int>(i)].contains(cases[i].refusal))
            << p.refusals[static_cast<int>(i)].toStdString() << " for "
            << cases[i].typed.left(20).toStdString();
    }
    EXPECT_EQ(stored(), (QStringList{"剧透", "user:7"}));
    EXPECT_EQ(p.changes, 0);

    // Editing a rule into another one the list holds is refused; into itself is not.
    p.table()->selectRow(1);
    p.typeRules(p.panel->editButton(), {"剧透", "/(/", "user:7"});
    EXPECT_EQ(p.refusals.size(), 2);
    EXPECT_EQ(stored(), (QStringList{"剧透", "user:7"}));

    // A corrected rule is taken by the same alert.
    p.typeRules(p.panel->addButton(), {"/[/", "/[a-z]+!/"});
    EXPECT_EQ(p.refusals.size(), 1);
    EXPECT_EQ(stored(), (QStringList{"剧透", "user:7", "/[a-z]+!/"}));
}

TEST(BlockListPanel, ImportKeepsTheGoodLinesAndReportsTheBadOnes) {
    QTemporaryDir dir;
    Preferences::shared().setDanmakuBlockList({"剧透"});
    const QString path = dir.filePath("list.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "\xEF\xBB\xBF"
        "前方高能\r\n"                         // 1: good, with a byte order mark and CRLF
        "\n"                                   // 2: blank, skipped
        "/(oops/\n"                            // 3: invalid pattern
        "bad \xFF\xFE bytes\n"                 // 4: not UTF-8
        "剧透\n"                               // 5: already listed
        "user:42\n");                          // 6: good
    file.write(QByteArray(1200, 'a') + "\n");  // 7: too long
    file.write("/^2{3,}$/");                   // 8: good, no final line break
    file.close();

    Panel p;
    ASSERT_TRUE(p.transfer(p.panel->importButton(), path));
    EXPECT_EQ(stored(), (QStringList{"剧透", "前方高能", "user:42", "/^2{3,}$/"}));
    EXPECT_EQ(p.rows(), stored());
    EXPECT_EQ(p.changes, 1);
    EXPECT_TRUE(p.status().contains("已导入 3 条新规则")) << p.status().toStdString();
    EXPECT_TRUE(p.status().contains("3 行未导入")) << p.status().toStdString();
    EXPECT_TRUE(p.status().contains("第 3 行：正则表达式无效"));
    EXPECT_TRUE(p.status().contains("第 4 行：不是有效的 UTF-8 文本"));
    EXPECT_TRUE(p.status().contains("第 7 行：超过 1000 个字符"));
    EXPECT_FALSE(p.status().contains("第 2 行"));
    EXPECT_FALSE(p.status().contains("第 5 行"));
    EXPECT_TRUE(p.panel->importButton()->isEnabled());

    // A file that is no list at all names its first bad lines only.
    const QString binary = dir.filePath("binary.txt");
    QFile junk(binary);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    for (int line = 0; line < 25; ++line) junk.write("\xFF\xFE\n");
    junk.close();
    ASSERT_TRUE(p.transfer(p.panel->importButton(), binary));
    EXPECT_TRUE(p.status().contains("已导入 0 条新规则，25 行未导入")) << p.status().toStdString();
    EXPECT_TRUE(p.status().contains("第 10 行"));
    EXPECT_FALSE(p.status().contains("第 11 行"));
    EXPECT_TRUE(p.status().endsWith("另有 15 行")) << p.status().toStdString();
    EXPECT_EQ(stored().size(), 4);

    // A file that cannot be read changes nothing and says why.
    const QString unreadable = dir.filePath("locked.txt");
    QFile locked(unreadable);
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.write("新规则\n");
    locked.close();
    locked.setPermissions(QFileDevice::WriteOwner);
    if (!QFile(unreadable).open(QIODevice::ReadOnly)) {  // not when the tests run as root
        ASSERT_TRUE(p.transfer(p.panel->importButton(), unreadable));
        EXPECT_TRUE(p.status().startsWith("导入失败：")) << p.status().toStdString();
        EXPECT_EQ(stored().size(), 4);
        EXPECT_EQ(p.changes, 1);
    }
}

TEST(BlockListPanel, ExportWritesOneRulePerLineThatImportsBackTheSame) {
    QTemporaryDir dir;
    const QStringList rules{"剧透", "ＡＢＣ", "/(?i)spoil(er)?s?/", "user:9f3a", "a|b \\ c"};
    Preferences::shared().setDanmakuBlockList(rules);
    Panel p;
    const QString path = dir.filePath("exported.txt");
    ASSERT_TRUE(p.transfer(p.panel->exportButton(), path));
    EXPECT_TRUE(p.status().contains("已导出 5 条规则")) << p.status().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), rules.join('\n') + '\n');

    Preferences::shared().setDanmakuBlockList({});
    Panel fresh;
    ASSERT_TRUE(fresh.transfer(fresh.panel->importButton(), path));
    EXPECT_EQ(stored(), rules);
    EXPECT_EQ(fresh.rows(), rules);

    // A folder that does not exist: the export fails with the reason, the list stays.
    ASSERT_TRUE(p.transfer(p.panel->exportButton(), dir.filePath("missing/folder/list.txt")));
    EXPECT_TRUE(p.status().startsWith("导出失败：")) << p.status().toStdString();
    EXPECT_EQ(stored(), rules);
}
