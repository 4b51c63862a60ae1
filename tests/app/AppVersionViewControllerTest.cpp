/*
 * Checks the update panel on its own, without a delegate or a service: the texts it shows, the
 * addresses its update button passes to the desktop, and how it differs for a packaged build. Each
 * panel is built from an UpdateInfo or none, loaded with loadViewIfNeeded, and then read and
 * clicked through its public widgets. Where a test may open an address, a Catching object records
 * it instead of letting the desktop open it.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "app/AppVersionViewController.h"

class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

// The version and the short version differ on purpose: a title built from the wrong one would read
// "121" instead of "1.2.1".
UpdateInfo info(const QString& url) {
    UpdateInfo update;
    update.url = url;
    update.version = QStringLiteral("121");
    update.shortVersion = QStringLiteral("1.2.1");
    update.desc = QStringLiteral("修复若干问题");
    return update;
}

// URL handlers apply to the whole process, so they are removed again when the object goes out of
// scope. The schemes that must be refused are registered too; otherwise a wrongly opened file or
// share address would go unrecorded.
struct Catching {
    UrlCatcher catcher;
    Catching() {
        for (const char* scheme : {"http", "https", "file", "ftp", "smb"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        }
    }
    ~Catching() {
        for (const char* scheme : {"http", "https", "file", "ftp", "smb"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }
};

}  // namespace

TEST(AppVersionViewControllerTest, TitleAndNotesWithAndWithoutAVersion) {
    AppVersionViewController announced(info(QStringLiteral("https://example.invalid/get")));
    announced.loadViewIfNeeded();
    EXPECT_EQ(announced.title(), QStringLiteral("有新版本 1.2.1 更新"));
    EXPECT_EQ(announced.label->text(), QStringLiteral("更新内容：\n\n 修复若干问题"));

    AppVersionViewController empty;
    empty.loadViewIfNeeded();
    EXPECT_EQ(empty.title(), QStringLiteral("有新版本更新"));
    EXPECT_EQ(empty.label->text(), QStringLiteral("暂无版本信息"));
}

TEST(AppVersionViewControllerTest, UpdateOpensTheAddressThenRunsTheCallBack) {
    Catching catching;
    AppVersionViewController panel(info(QStringLiteral("https://example.invalid/get?v=121")));
    panel.loadViewIfNeeded();
    int ok = 0;
    int cancel = 0;
    panel.onClickOKCallBack = [&](AppVersionViewController* shown) {
        EXPECT_EQ(shown, &panel);
        // Already 1 inside the callback, which proves that the address is opened before the
        // callback runs.
        EXPECT_EQ(catching.catcher.opened.size(), 1);
        ++ok;
    };
    panel.onClickCancelCallBack = [&](AppVersionViewController*) { ++cancel; };
    panel.updateButton->click();
    ASSERT_EQ(catching.catcher.opened.size(), 1);
    EXPECT_EQ(catching.catcher.opened.first(), QUrl(QStringLiteral("https://example.invalid/get?v=121")));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 0);

    panel.cancelButton->click();
    EXPECT_EQ(cancel, 1);
    // Still the one address from the update click; cancelling opens nothing.
    EXPECT_EQ(catching.catcher.opened.size(), 1);
}

TEST(AppVersionViewControllerTest, UnusableOrForeignAddressesOnlyClose) {
    Catching catching;
    for (const QString& url :
         {QString(), QStringLiteral("not a url"), QStringLiteral("file:///usr/bin/xterm"),
          QStringLiteral("smb://host/share/setup.exe"), QStringLiteral("https://")}) {
        AppVersionViewController panel(info(url));
        panel.loadViewIfNeeded();
        // Counts afresh for each address: the callback has to run once even though nothing is
        // opened.
        int ok = 0;
        panel.onClickOKCallBack = [&](AppVersionViewController*) { ++ok; };
        panel.updateButton->click();
        EXPECT_EQ(ok, 1) << url.toStdString();
    }
    EXPECT_TRUE(catching.catcher.opened.isEmpty());

    // Without callbacks the buttons do nothing else.
    AppVersionViewController bare(info(QStringLiteral("https://example.invalid/")));
    bare.loadViewIfNeeded();
    bare.cancelButton->click();
    bare.updateButton->click();
    // The list was empty until here, so the single entry comes from bare's update button.
    EXPECT_EQ(catching.catcher.opened.size(), 1);
}

#include "AppVersionViewControllerTest.moc"

TEST(AppVersionViewControllerTest, ThePanelNamesTheBuildComparedAndHowThisOneIsUpdated) {
    struct Row {
        const char* title;
        bool fromPackageManager;
        bool downloadOffered;
    };
    const Row rows[] = {
        // Built from source: the download is this build's way forward.
        {"built from source", false, true},
        // Installed from a package: its manager updates it, a download would bypass it.
        {"from a package", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        AppVersionViewController panel(info(QStringLiteral("https://example.invalid/get")),
                                       row.fromPackageManager);
        panel.loadViewIfNeeded();
        EXPECT_TRUE(panel.comparedLabel->text().contains(QStringLiteral("Linux")));
        // Comparing two booleans checks both directions: the text is present for a package and
        // absent otherwise.
        EXPECT_EQ(panel.comparedLabel->text().contains(QStringLiteral("由软件包管理器更新")),
                  row.fromPackageManager);
        // The panel is loaded but not shown, so isVisible() would be false in both rows.
        // isHidden() reports whether the button itself was hidden.
        EXPECT_EQ(!panel.updateButton->isHidden(), row.downloadOffered);
    }
}
