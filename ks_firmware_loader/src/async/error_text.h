#pragma once

#include <QString>

#include <exception>

namespace ks {

// The text form of any failure, as screens and log lines show it.
QString errorText(const std::exception_ptr &error);

} // namespace ks
