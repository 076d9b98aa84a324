#pragma once

#include "ks_cfg_converter/src/cfg_descriptor.h"

#include "ks_firmware_loader/src/models/config_file.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace ks {

// Rewrites configuration files of one layout revision (the converter's descriptor) into the
// layout of another, keeping the values of the fields that both layouts share.
class CfgConverter {
public:
    explicit CfgConverter(CfgDescriptor descriptor) : descriptor_(std::move(descriptor)) {}

    const CfgDescriptor &descriptor() const { return descriptor_; }

    // A file in target's layout: a field that both layouts hold under the same category and
    // name and with the same size comes from source; every other field, and "PREF_VERSION"
    // always, comes from templateFile, a file of target's revision. Fails with ArgumentError
    // "Config version mismatch between .json and .cfg" when source or templateFile is not of its
    // descriptor's revision, and with RangeError when either is shorter than its layout.
    QCoro::Task<ConfigFile> convert(ConfigFile source, CfgDescriptor target, ConfigFile templateFile) const;

    // "x -> hwId: 021b, rev: 8012"
    QString toString() const;

private:
    QByteArray convertedBytes(const QByteArray &source, const CfgDescriptor &target,
                              const QByteArray &templateBytes) const;

    CfgDescriptor descriptor_;
};

} // namespace ks
