/*
 * Drives the file picker through the real Qt dialog instead of a stub. The fixture lays out a
 * small tree of files and shows a window; a test then calls pickFiles on the shared
 * LocalFileManager, looks the dialog up among the application's top-level widgets, and accepts or
 * rejects it from code. The outcome arrives through a completion that records its result and call
 * count in a Picked on the test's stack. A Picked therefore has to stay in place for as long as
 * its dialog can still finish.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "../files/FilesFixture.h"
#include "files/LocalError.h"
#include "files/LocalFile.h"
#include "files/LocalFileManager.h"
#include "support/TestProfile.h"
#include "ui/PickFileDialog.h"

using namespace files_test;
using tovalu::test::TestProfile;

namespace {

// A dialog with a parent is still a window, so it appears in topLevelWidgets(). The visibility
// check skips one that has been closed but not yet deleted, which lets a test treat nullptr as "no
// dialog is open".
QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// The completion captures this, so a Picked must not be moved or destroyed before the dialog is
// finished. The counter tells a missing call from a repeated one, which the stored result alone
// could not.
struct Picked {
    int calls = 0;
    std::optional<Result<FileList>> result;
    FilesCompletion completion() {
        return [this](const Result<FileList>& r) {
            ++calls;
            result = r;
        };
    }
};

class PickFiles : public testing::Test {
protected:
    void SetUp() override {
        PickFileDialog::install(LocalFileManager::shared());
        dir = TestProfile::makeDir("picks");
        for (const char* name : {"b.mkv", "a.ass", "c.xml", "readme.txt", "season/ep2.mkv", "season/ep10.mkv",
                                 "season/notes.txt"}) {
            writeFile(dir + "/" + name);
        }
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override {
        // A test that stops at a failed assertion leaves its dialog open. It is deleted here,
        // while its parent window still exists, so the next test's openDialog() cannot find it.
        if (QFileDialog* dialog = openDialog()) {
            delete dialog;
        }
    }

    // The lookup directly follows the request with no event processing between, so this relies on
    // pickFiles showing the dialog before it returns.
    QFileDialog* pick(Picked& picked, std::optional<FileRef> initial = std::nullopt,
                      bool includeAll = false) {
        LocalFileManager::shared().pickFiles(initial, &owner, URLFilterType{7}, includeAll,
                                             picked.completion());
        return openDialog();
    }

    QString dir;
    QWidget window;
    // Declared after window so that it is destroyed first and leaves its parent's child list. In
    // the other order the window would delete a member it does not own.
    QWidget owner{&window};
};

}  // namespace

TEST_F(PickFiles, OwnerWithoutAWindowGetsNoDialogAndNoCompletion) {
    Picked picked;
    LocalFileManager::shared().pickFiles(std::nullopt, nullptr, URLFilterType{7}, false, picked.completion());
    QWidget hidden;
    LocalFileManager::shared().pickFiles(std::nullopt, &hidden, URLFilterType{7}, false, picked.completion());
    // Lets a dialog or completion that was merely queued show itself before the checks for
    // absence.
    QApplication::processEvents();
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(picked.calls, 0);
}

TEST_F(PickFiles, SheetOverTheOwnersWindowStartingInTheInitialFolder) {
    Picked picked;
    QFileDialog* dialog = pick(picked, LocalFile::make(folderUrl(dir + "/season")));
    ASSERT_NE(dialog, nullptr);
    // The parent is the window that contains the owner, not the owner widget passed in.
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->directory().absolutePath(), dir + "/season");
    EXPECT_EQ(picked.calls, 0);
}

TEST_F(PickFiles, ConfirmedFileIsFiltered) {
    Picked picked;
    QFileDialog* dialog = pick(picked, LocalFile::make(folderUrl(dir)));
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(dir + "/b.mkv");
    // QFileDialog narrows accept() to protected, so the call goes through the QDialog base, where
    // it is public; being virtual it still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_EQ(picked.calls, 1);
    ASSERT_TRUE(picked.result->ok());
    ASSERT_EQ(picked.result->value().size(), 1u);
    EXPECT_EQ(picked.result->value().front()->url(), QUrl::fromLocalFile(dir + "/b.mkv"));

    // A confirmed file that the filter drops is a success with an empty list, not an error.
    Picked other;
    dialog = pick(other, LocalFile::make(folderUrl(dir)));
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(dir + "/readme.txt");
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_EQ(other.calls, 1);
    ASSERT_TRUE(other.result->ok());
    EXPECT_TRUE(other.result->value().empty());
}

TEST_F(PickFiles, ConfirmedFolderIsExpandedOneLevel) {
    Picked picked;
    QFileDialog* dialog = pick(picked, LocalFile::make(folderUrl(dir)));
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(dir + "/season");
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_EQ(picked.calls, 1);
    ASSERT_TRUE(picked.result->ok());
    // notes.txt is filtered out, and the order goes by character: '1' sorts before '2', so ep10
    // precedes ep2.
    EXPECT_EQ(names(picked.result->value()), QStringList({"ep10.mkv", "ep2.mkv"}));
}

TEST_F(PickFiles, CancelledIsPickFileTypeError) {
    Picked picked;
    QFileDialog* dialog = pick(picked);
    ASSERT_NE(dialog, nullptr);
    QPointer<QFileDialog> guard(dialog);
    dialog->reject();
    ASSERT_EQ(picked.calls, 1);
    ASSERT_FALSE(picked.result->ok());
    EXPECT_TRUE(picked.result->error().is(LocalError::domain, LocalError::pickFileTypeError));
    EXPECT_EQ(picked.result->error().description(), QString::fromUtf8("选择文件失败"));
    EXPECT_EQ(openDialog(), nullptr);
    // The dialog is hidden at once but deleted later, so the guard is polled while events run, for
    // up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
}
