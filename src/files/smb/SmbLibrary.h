#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <string>

struct SmbFunctions;

// libsmbclient, loaded when the first SMB share is used rather than linked: linking it loads it
// and several dozen Samba libraries into every run of the player, a few megabytes of resident
// memory for users who never open a share. The library is opened and its functions resolved
// once, by the first caller on any thread, and stays loaded until the process exits. Where it
// cannot be opened or lacks a function, functions() gives nullptr, problem() says why, and one
// warning goes to the files category. Loading takes no part in SmbContext's lock: the caller
// still holds that for every call into the library.
class SmbLibrary {
public:
    static constexpr const char* kFileName = "libsmbclient.so.0";

    // The library the process uses.
    static SmbLibrary& instance();

    // The resolved functions, loaded on the first call; nullptr when they cannot be had.
    const SmbFunctions* functions();
    // Why functions() gives nullptr (the loader's own words); empty while it does not.
    QString problem();

    // Tests only: from now on the process uses a library loaded from fileName instead (a name
    // that does not exist, or a library without libsmbclient's functions); nullptr goes back to
    // the real one. Only while no SmbContext exists.
    static void useFileNameForTests(const char* fileName);

    ~SmbLibrary();
    SmbLibrary(const SmbLibrary&) = delete;
    SmbLibrary& operator=(const SmbLibrary&) = delete;

private:
    explicit SmbLibrary(std::string fileName);
    void load();

    std::string fileName_;
    std::once_flag loaded_;
    // Set once every function is resolved.
    std::unique_ptr<const SmbFunctions> functions_;
    QString problem_;
};
