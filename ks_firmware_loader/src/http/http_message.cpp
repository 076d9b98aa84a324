/*
 * Finds a response header by name, ignoring letter case, and gives the first match or none.
 */
#include "ks_firmware_loader/src/http/http_message.h"

namespace ks {

std::optional<QByteArray> HttpResponse::header(const QByteArray &name) const {
    for (const auto &[headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace ks
