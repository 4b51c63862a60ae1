#include "support/TestProfile.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef TOVALU_HAVE_SUPPORT
#include "support/AppIdentity.h"
#endif
#ifdef TOVALU_HAVE_STORAGE
#include "storage/HistoryManager.h"
#include "storage/LibraryStore.h"
#include "storage/Store.h"
#endif

namespace {

// CTest runs every case in a process of its own; run directly, a test program runs them all in
// one. Each case after the first then gets the profile and the stored state the first had.
class FreshProfilePerCase : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        if (started_++ == 0) {
            return;
        }
        tovalu::test::TestProfile::renew();
#ifdef TOVALU_HAVE_STORAGE
        Store::shared().reopen();
        LibraryStore::shared().reopen();
        HistoryManager::shared().reload();
#endif
    }

private:
    int started_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    tovalu::test::TestProfile::setUp();
    QApplication app(argc, argv);
#ifdef TOVALU_HAVE_SUPPORT
    AppIdentity::apply();
#endif
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProfilePerCase);
    int rc = RUN_ALL_TESTS();
    // A network session torn down inside the application object's destructor, with a request
    // of a closed panel still under way, leaves parts of Qt's network thread unfreed (the
    // sanitizer build reports them). It goes first, while the application still runs.
    for (QObject* child : app.findChildren<QObject*>(Qt::FindDirectChildrenOnly)) {
        if (child->inherits("QNetworkAccessManager")) {
            delete child;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tovalu::test::TestProfile::tearDown();
    return rc;
}
