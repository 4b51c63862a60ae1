// Under the AddressSanitizer build: libraries that libVLC's plugins pull in allocate in
// their load-time constructors and never free (they are unloaded with libVLC). That is
// not ours to fix, so leaks made while a library initialises are not reported. Full
// stacks are needed to see that frame through the plugins, which have no frame pointers.
// Without the sanitizers these are functions nobody calls.
extern "C" {
const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
// libdbus keeps the read buffer of a connection that failed (no session bus) on Qt's
// connection thread, and fontconfig parts of the configuration it loads for Qt and for
// libVLC's text renderer; neither is ours to free.
const char* __lsan_default_suppressions() {
    return "leak:_dl_init\n"
           "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n";
}
}

#if defined(__SANITIZE_ADDRESS__)
// libVLC unloads its plugins when it is released, before the leak check at exit. A leak
// made inside an unloaded plugin then has no module to name it by, so it cannot be matched
// against the suppressions above, and every lookup of its frames rereads the whole memory
// map: the check took longer than half a minute. Keeping libraries loaded until the
// process ends costs nothing in a test build.
extern "C" int dlclose(void*) {
    return 0;
}
#endif
