// Loads a library whose thread-local block is created on first use and runs the leak check with
// that block in each 64-byte slot of two pages: one child process per slot, each shifting the block
// by one more 48-byte allocation. Two pages, because the allocator hands chunks out in batches and
// a batch's edge may skip a slot; one whole batch covers a page. Exits non-zero when any child's
// check failed.
#include <sanitizer/lsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kShifts = 2 * 4096 / 64;

[[noreturn]] void checkWithBlockShiftedBy(const char *library, int shift) {
    static std::vector<void *> kept;
    for (int i = 0; i < shift; ++i) {
        kept.push_back(std::malloc(48));
    }
    void *handle = dlopen(library, RTLD_NOW);
    if (!handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        _exit(2);
    }
    auto lastErrorCode = reinterpret_cast<int (*)()>(dlsym(handle, "sp_last_error_code"));
    if (!lastErrorCode) {
        _exit(2);
    }
    lastErrorCode();
    _exit(__lsan_do_recoverable_leak_check() == 0 ? 0 : 3);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <library>\n", argv[0]);
        return 2;
    }
    int failed = 0;
    for (int shift = 0; shift < kShifts; ++shift) {
        const pid_t child = fork();
        if (child == 0) {
            checkWithBlockShiftedBy(argv[1], shift);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "leak check failed with the block shifted by %d\n", shift);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
