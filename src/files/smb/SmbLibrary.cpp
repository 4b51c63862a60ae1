/*
 * Loads libsmbclient at run time and keeps the outcome, good or bad, for the life of the
 * SmbLibrary object. instance() picks the object, and the first functions() or problem() call on
 * it runs load(), which publishes the function table whole or not at all. A failed load is not
 * tried again on the same object.
 */
#include "files/smb/SmbLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <memory>
#include <vector>

#include "files/smb/SmbFunctions.h"
#include "support/LogCategories.h"

namespace {

// The library tests put in place of the real one; never freed while it may be in use.
std::atomic<SmbLibrary*> testLibrary{nullptr};

// Looks up one symbol and stores it in the field; on failure the field is null and problem holds
// the reason.
template <class Function>
bool resolve(void* handle, const char* name, Function& into, QString& problem) {
    // Clears any older error, so that the dlerror() below can only speak of this lookup.
    dlerror();
    into = reinterpret_cast<Function>(dlsym(handle, name));
    if (into) return true;
    const char* why = dlerror();
    problem =
        why ? QString::fromLocal8Bit(why) : QStringLiteral("%1: no such symbol").arg(QLatin1String(name));
    return false;
}

}  // namespace

SmbLibrary::SmbLibrary(std::string fileName) : fileName_(std::move(fileName)) {}

// Defined here, where SmbFunctions is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
SmbLibrary::~SmbLibrary() = default;

SmbLibrary& SmbLibrary::instance() {
    if (SmbLibrary* library = testLibrary.load()) return *library;
    // Built on first use, and C++ makes that initialisation thread-safe; the library itself is not
    // opened until functions() or problem() is called.
    static SmbLibrary real(kFileName);
    return real;
}

void SmbLibrary::useFileNameForTests(const char* fileName) {
    static std::vector<std::unique_ptr<SmbLibrary>> made;
    if (!fileName) {
        testLibrary.store(nullptr);
        return;
    }
    // Earlier test libraries stay in the list, so pointers to them remain valid after a switch.
    // Plain new is used because make_unique cannot reach the private constructor.
    made.push_back(std::unique_ptr<SmbLibrary>(new SmbLibrary(fileName)));
    testLibrary.store(made.back().get());
}

const SmbFunctions* SmbLibrary::functions() {
    // Concurrent first callers wait here until load() is done, so both members can be read
    // afterwards without a lock.
    std::call_once(loaded_, [this] { load(); });
    return functions_.get();
}

QString SmbLibrary::problem() {
    // Loads too, so the answer does not depend on functions() having been called before.
    std::call_once(loaded_, [this] { load(); });
    return problem_;
}

void SmbLibrary::load() {
    // RTLD_NOW makes unresolved dependencies fail here rather than at a later call; RTLD_LOCAL
    // keeps the library's symbols from satisfying those of libraries loaded afterwards.
    void* handle = dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        problem_ = why ? QString::fromLocal8Bit(why) : QString::fromStdString(fileName_);
    } else {
        auto resolved = std::make_unique<SmbFunctions>();
        SmbFunctions& f = *resolved;
        // The field must have the symbol's type: a mismatch does not compile.
#define TOVALU_RESOLVE(field, symbol) resolve<decltype(&symbol)>(handle, #symbol, f.field, problem_)
        // The chain stops at the first symbol that is missing, so problem_ names that one.
        const bool complete =
            TOVALU_RESOLVE(newContext, smbc_new_context) && TOVALU_RESOLVE(initContext, smbc_init_context) &&
            TOVALU_RESOLVE(freeContext, smbc_free_context) &&
            TOVALU_RESOLVE(getOptionUserData, smbc_getOptionUserData) &&
            TOVALU_RESOLVE(setOptionUserData, smbc_setOptionUserData) &&
            TOVALU_RESOLVE(setFunctionAuthDataWithContext, smbc_setFunctionAuthDataWithContext) &&
            TOVALU_RESOLVE(setOptionUseKerberos, smbc_setOptionUseKerberos) &&
            TOVALU_RESOLVE(setOptionFallbackAfterKerberos, smbc_setOptionFallbackAfterKerberos) &&
            TOVALU_RESOLVE(setOptionNoAutoAnonymousLogin, smbc_setOptionNoAutoAnonymousLogin) &&
            TOVALU_RESOLVE(setTimeout, smbc_setTimeout) && TOVALU_RESOLVE(setPort, smbc_setPort) &&
            TOVALU_RESOLVE(getFunctionOpendir, smbc_getFunctionOpendir) &&
            TOVALU_RESOLVE(getFunctionReaddirPlus2, smbc_getFunctionReaddirPlus2) &&
            TOVALU_RESOLVE(getFunctionClosedir, smbc_getFunctionClosedir) &&
            TOVALU_RESOLVE(getFunctionStat, smbc_getFunctionStat) &&
            TOVALU_RESOLVE(getFunctionOpen, smbc_getFunctionOpen) &&
            TOVALU_RESOLVE(getFunctionLseek, smbc_getFunctionLseek) &&
            TOVALU_RESOLVE(getFunctionRead, smbc_getFunctionRead) &&
            TOVALU_RESOLVE(getFunctionClose, smbc_getFunctionClose);
#undef TOVALU_RESOLVE
        if (complete) {
            // Kept open for good: contexts and their callbacks live in it until exit.
            functions_ = std::move(resolved);
        } else {
            // problem_ is a copy of the loader's text, so it outlives the handle; the partly
            // filled table is dropped with resolved.
            dlclose(handle);
        }
    }
    if (!functions_)
        qCWarning(lcFiles, "SMB shares are unavailable, libsmbclient cannot be loaded: %s",
                  qUtf8Printable(problem_));
}
