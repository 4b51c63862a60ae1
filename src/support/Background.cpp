#include "support/Background.h"

QThreadPool& Background::pool() {
    // Never destroyed: a destructor would wait for every worker, a stuck one too.
    static QThreadPool* const instance = [] {
        auto* pool = new QThreadPool();
        pool->setObjectName(QStringLiteral("Background"));
        // Whoever forgot to abandon the work still gets no result posted to an application
        // object on its way out.
        qAddPostRoutine(&Background::abandon);
        return pool;
    }();
    return *instance;
}

std::mutex& Background::postMutex() {
    static std::mutex mutex;
    return mutex;
}

// Read and written only under postMutex().
bool& Background::abandonedFlag() {
    static bool flag = false;
    return flag;
}

void Background::abandon() {
    {
        std::lock_guard lock(postMutex());
        abandonedFlag() = true;
    }
    pool().clear();
    // Idle workers end at once rather than after the usual half minute.
    pool().setExpiryTimeout(0);
}

bool Background::abandoned() {
    std::lock_guard lock(postMutex());
    return abandonedFlag();
}
