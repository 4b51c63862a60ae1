// Under the AddressSanitizer build: libraries that libVLC's plugins pull in allocate in
// their load-time constructors and never free (they are unloaded with libVLC). That is
// not ours to fix, so leaks made while a library initialises are not reported. Full
// stacks are needed to see that frame through the plugins, which have no frame pointers.
extern "C" {
const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
const char* __lsan_default_suppressions() {
    return "leak:_dl_init\n";
}
}
