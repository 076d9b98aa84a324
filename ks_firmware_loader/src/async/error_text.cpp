/*
 * Turns a stored failure back into text by rethrowing it and catching by type, most specific
 * first.
 */
#include "ks_firmware_loader/src/async/error_text.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

QString errorText(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception &exception) {
        // Caught before std::exception, which Exception derives from, so the virtual toString
        // decides the text.
        return exception.toString();
    } catch (const ProgrammingError &programmingError) {
        return programmingError.toString();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString errorMessage(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception &exception) {
        return exception.message();
    } catch (...) {
        // A ProgrammingError or any other failure keeps its full text form, such as "Bad state:
        // …".
        return errorText(error);
    }
}

} // namespace ks
