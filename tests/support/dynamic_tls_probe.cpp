// Loads a library whose thread-local block is created on first use and runs the leak check once with
// that block in each 64-byte slot of a page: one thread per block, each shifting its own block by
// one more 48-byte allocation first, all kept alive through the check. A thread's allocations come
// from its own cache, whose batch edges may skip a slot, so threads are added until every slot of
// the page holds a block. Exits 0 when the check passed, 3 when it found leaks, 4 when some slot
// stayed empty.
#include <sanitizer/lsan_interface.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <latch>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

constexpr int kSlotSize = 64;
constexpr int kSlotsPerPage = 4096 / kSlotSize;
constexpr int kMaxThreads = 4 * kSlotsPerPage;

struct Library {
    void *handle = nullptr;
    int (*lastErrorCode)() = nullptr;
};

// Returns the slot of the page where this thread's block landed, or -1 when it has none.
int slotOfBlockShiftedBy(const Library &library, int shift, std::vector<void *> &kept) {
    for (int i = 0; i < shift; ++i) {
        kept.push_back(std::malloc(48));
    }
    library.lastErrorCode();
    void *block = nullptr;
    if (dlinfo(library.handle, RTLD_DI_TLS_DATA, &block) != 0 || !block) {
        return -1;
    }
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(block) % 4096 / kSlotSize);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <library>\n", argv[0]);
        return 2;
    }
    Library library;
    library.handle = dlopen(argv[1], RTLD_NOW);
    if (!library.handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    library.lastErrorCode = reinterpret_cast<int (*)()>(dlsym(library.handle, "sp_last_error_code"));
    if (!library.lastErrorCode) {
        return 2;
    }

    std::latch checked{1};
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<std::vector<void *>>> kept;
    std::array<bool, kSlotsPerPage> filled{};
    int filledCount = 0;
    std::binary_semaphore placed{0};
    int slot = -1;
    int result = 0;
    // One thread at a time, so no two threads' allocations interleave.
    for (int shift = 0; filledCount < kSlotsPerPage && shift < kMaxThreads; ++shift) {
        auto &theirs = *kept.emplace_back(std::make_unique<std::vector<void *>>());
        theirs.reserve(kSlotsPerPage);
        threads.emplace_back([&, shift] {
            slot = slotOfBlockShiftedBy(library, shift % kSlotsPerPage, theirs);
            placed.release();
            checked.wait();
        });
        placed.acquire();
        if (slot < 0) {
            std::fprintf(stderr, "no thread-local block in the thread shifted by %d\n", shift);
            result = 2;
            break;
        }
        if (!filled[slot]) {
            filled[slot] = true;
            ++filledCount;
        }
    }

    if (result == 0 && filledCount < kSlotsPerPage) {
        for (int empty = 0; empty < kSlotsPerPage; ++empty) {
            if (!filled[empty]) {
                std::fprintf(stderr, "no block in slot %d after %d threads\n", empty, kMaxThreads);
            }
        }
        result = 4;
    }
    if (result == 0 && __lsan_do_recoverable_leak_check() != 0) {
        result = 3;
    }
    checked.count_down();
    for (auto &thread : threads) {
        thread.join();
    }
    for (auto &theirs : kept) {
        for (void *chunk : *theirs) {
            std::free(chunk);
        }
    }
    return result;
}
