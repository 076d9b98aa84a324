// LeakSanitizer's runtime guesses where a dlopen'd library's thread-local block starts from an old
// glibc layout: when malloc hands the block the first chunk of a page, it reads the allocator's own
// chunk header as that layout and its exit check crashes scanning a wild range. Such blocks are
// plain heap chunks reached through the thread's block vector, so the scan finds them without it.
extern "C" const char *__asan_default_options() { return "intercept_tls_get_addr=0"; }
