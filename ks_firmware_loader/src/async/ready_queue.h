#pragma once

#include <functional>

namespace ks {

// Work that is ready to run on the event loop: coroutine resumptions and socket writes. Work
// made ready together runs from one posted event, in the order it was queued, so a busy loop
// pays for one pass and one wake-up instead of one per item. Work queued while a batch runs
// goes to the next batch. Queued from the event loop's thread; from any other thread the work is
// posted on its own, as before.
class ReadyQueue {
public:
    static void post(std::function<void()> work);
};

} // namespace ks
