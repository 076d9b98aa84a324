/*
 * Loads libserialport through QLibrary on first use and fills a table with one function pointer
 * per entry point used. A failed load or a missing function throws and frees what was made, so a
 * later use tries again. A complete table and its library stay for the rest of the process. Errors
 * come back as SerialPortError built from the library's own last-error calls.
 */
#include "ks_firmware_loader/src/mic/serial_library.h"

#include <QLibrary>

namespace ks {

namespace {

// Loads the file, or throws with the loader's reason.
QLibrary *openLibrary(const QString &file, bool fromVariable) {
    // The name is tried first exactly as given; the reason reported on failure comes from this
    // attempt.
    auto *library = new QLibrary(file);
    if (library->load()) {
        return library;
    }
    const QString reason = library->errorString();
    // A path from the variable is taken as given; only the bare name is retried with the major
    // version appended.
    if (!fromVariable) {
        library->setFileNameAndVersion(file, SerialLibrary::kLibraryMajorVersion);
        if (library->load()) {
            return library;
        }
    }
    delete library;
    throw Exception(QStringLiteral("Cannot load the serial library %1: %2").arg(file, reason));
}

template <typename Function>
void resolve(QLibrary &library, const char *name, Function &function) {
    // A missing symbol resolves to null, which becomes an exception naming the file and the
    // function.
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function) {
        throw Exception(QStringLiteral("The serial library %1 has no function %2")
                            .arg(library.fileName(), QLatin1String(name)));
    }
}

} // namespace

QString SerialLibrary::fileToLoad() {
    const QString path = qEnvironmentVariable(kPathVariable);
    return path.isEmpty() ? QString::fromLatin1(kLibraryName) : path;
}

const SerialLibrary &SerialLibrary::instance() {
    // A failed load throws out of the initialiser, so the next use tries again.
    static const SerialLibrary *library = load();
    return *library;
}

const SerialLibrary *SerialLibrary::load() {
    QLibrary *library = openLibrary(fileToLoad(), qEnvironmentVariableIsSet(kPathVariable));
    // On success the table is never freed, like the library it points into.
    auto *functions = new SerialLibrary;
    functions->library_ = library;
    try {
        resolve(*library, "sp_list_ports", functions->sp_list_ports);
        resolve(*library, "sp_free_port_list", functions->sp_free_port_list);
        resolve(*library, "sp_get_port_by_name", functions->sp_get_port_by_name);
        resolve(*library, "sp_get_port_name", functions->sp_get_port_name);
        resolve(*library, "sp_free_port", functions->sp_free_port);
        resolve(*library, "sp_open", functions->sp_open);
        resolve(*library, "sp_close", functions->sp_close);
        resolve(*library, "sp_new_config", functions->sp_new_config);
        resolve(*library, "sp_set_config_baudrate", functions->sp_set_config_baudrate);
        resolve(*library, "sp_set_config_bits", functions->sp_set_config_bits);
        resolve(*library, "sp_set_config_parity", functions->sp_set_config_parity);
        resolve(*library, "sp_set_config_stopbits", functions->sp_set_config_stopbits);
        resolve(*library, "sp_set_config_rts", functions->sp_set_config_rts);
        resolve(*library, "sp_set_config_cts", functions->sp_set_config_cts);
        resolve(*library, "sp_set_config_dtr", functions->sp_set_config_dtr);
        resolve(*library, "sp_set_config_dsr", functions->sp_set_config_dsr);
        resolve(*library, "sp_set_config_xon_xoff", functions->sp_set_config_xon_xoff);
        resolve(*library, "sp_set_config", functions->sp_set_config);
        resolve(*library, "sp_free_config", functions->sp_free_config);
        resolve(*library, "sp_new_event_set", functions->sp_new_event_set);
        resolve(*library, "sp_add_port_events", functions->sp_add_port_events);
        resolve(*library, "sp_wait", functions->sp_wait);
        resolve(*library, "sp_free_event_set", functions->sp_free_event_set);
        resolve(*library, "sp_input_waiting", functions->sp_input_waiting);
        resolve(*library, "sp_nonblocking_read", functions->sp_nonblocking_read);
        resolve(*library, "sp_nonblocking_write", functions->sp_nonblocking_write);
        resolve(*library, "sp_last_error_code", functions->sp_last_error_code);
        resolve(*library, "sp_last_error_message", functions->sp_last_error_message);
        resolve(*library, "sp_free_error_message", functions->sp_free_error_message);
    } catch (...) {
        // A partly filled table is dropped and the library unloaded before the exception passes
        // on.
        delete functions;
        library->unload();
        delete library;
        throw;
    }
    return functions;
}

SerialPortError SerialLibrary::lastError() const {
    const int code = sp_last_error_code();
    char *text = sp_last_error_message();
    // The message is copied into a QString before the library's buffer is freed.
    const QString message = QString::fromLocal8Bit(text);
    sp_free_error_message(text);
    return SerialPortError(message, code);
}

void SerialLibrary::check(int result) const {
    // Byte counts and ok pass through; e.g. a read returning 12 is left alone, and only a negative
    // sp_return throws.
    if (result < 0) {
        throw lastError();
    }
}

} // namespace ks
