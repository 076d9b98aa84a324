#pragma once

#include "ks_firmware_loader/src/models/config_revision.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>

namespace ks {

// Hardware id and layout revision from a configuration file's header (bytes 8 to 11).
class ConfigInfo {
public:
    // Fails with RangeError for fewer than 12 bytes.
    explicit ConfigInfo(const QByteArray &bytes);

    // Four lower-case hexadecimal digits, "021b".
    const QString &devTypeId() const { return devTypeId_; }
    const ConfigRevision &revision() const { return revision_; }

    // "dev: 021b, rev: 8012"
    QString toString() const;

    friend bool operator==(const ConfigInfo &a, const ConfigInfo &b) {
        return a.devTypeId_ == b.devTypeId_ && a.revision_.value == b.revision_.value &&
               a.revision_.isDev == b.revision_.isDev;
    }

private:
    static QString getHwId(const QByteArray &bytes);

    QString devTypeId_;
    ConfigRevision revision_;
};

// Agrees with equality, so a ConfigInfo serves as a key of QHash and of the standard containers.
size_t qHash(const ConfigInfo &info, size_t seed = 0) noexcept;

} // namespace ks

template <>
struct std::hash<ks::ConfigInfo> {
    size_t operator()(const ks::ConfigInfo &info) const noexcept { return ks::qHash(info); }
};
