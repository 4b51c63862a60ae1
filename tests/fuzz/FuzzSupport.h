#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

// What every fuzz target shares: one application object (translations, standard paths) made
// on the first input, and the input as bytes.
namespace fuzz {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "tovalu-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        if (QCoreApplication::instance()) {
            return static_cast<QCoreApplication*>(nullptr);
        }
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Stops the run with a crash libFuzzer reports and keeps, for a broken property of the code
// (not for bad input, which must only ever give an error).
[[noreturn]] inline void fail(const char* what) {
    __builtin_trap();
    (void)what;
}

}  // namespace fuzz
