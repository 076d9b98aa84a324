/*
 * Turns a cancelled token into a CancelledException, whose text form reads "Exception: Cancelled"
 * through the base toString.
 */
#include "ks_firmware_loader/src/async/cancellation.h"

namespace ks {

CancelledException::CancelledException() : Exception(QStringLiteral("Cancelled")) {}

void throwIfCancelled(const CancelToken &token) {
    if (token.stop_requested()) {
        throw CancelledException();
    }
}

} // namespace ks
