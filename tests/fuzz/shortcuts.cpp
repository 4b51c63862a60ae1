// The stored key and mouse bindings: whatever is stored reads as bindings (what does not read is
// dropped), and what is then stored reads back the same.
#include <QGuiApplication>

#include "fuzz/FuzzSupport.h"
#include "session/ActionTable.h"
#include "session/KeyBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The standard keys of the defaults come from a platform: a headless one.
    static int argc = 1;
    static char name[] = "tovalu-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The dropped bindings' lines would drown the fuzzer's own.
        qputenv("QT_LOGGING_RULES", "tovalu.*=false");
        return QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    }();
    (void)app;
    const auto& actions = ActionTable::actions();
    const KeyBindings read = KeyBindings::decode(QString::fromUtf8(fuzz::bytes(data, size)), actions);
    const QString stored = read.encode();
    if (KeyBindings::decode(stored, actions).encode() != stored) {
        fuzz::fail("stored bindings do not read back");
    }
    for (const PlayerAction& action : actions) {
        if (read.bindings(action.name()).size() > KeyBindings::kMaxPerAction &&
            !read.isDefault(action.name())) {
            fuzz::fail("more bindings than an action takes");
        }
    }
    return 0;
}
