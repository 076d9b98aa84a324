#pragma once

#include <QString>

#include <exception>

namespace ks {

// The text form of any failure, as screens and log lines show it.
QString errorText(const std::exception_ptr &error);

// An Exception's message without its type's prefix; any other failure's text form.
QString errorMessage(const std::exception_ptr &error);

} // namespace ks
