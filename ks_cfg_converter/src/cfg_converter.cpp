/*
 * Checks that the source and template files match the revisions of their layouts and are long
 * enough, then builds the converted file field by field in the target layout's order. Each field
 * is copied from the source at its old offset when the converter's layout has a field of the same
 * category, name and size; otherwise it is copied from the template at its new offset.
 */
#include "ks_cfg_converter/src/cfg_converter.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

namespace {

// The revision set by the device for its own values; never carried over.
const QString kPrefVersionField = QStringLiteral("PREF_VERSION");
// Added to a dev revision's number so that a dev revision and a release revision with the same
// number never compare equal: dev revision 18 gives key 32786, while release revision 18 gives 18.
constexpr int kDevRevisionKey = 0x8000;

int revisionKey(const ConfigRevision &revision) { return revision.value + (revision.isDev ? kDevRevisionKey : 0); }

void requireLayoutLength(const QByteArray &file, const CfgDescriptor &layout, const char *fileRole) {
    if (file.size() < layout.length()) {
        throw RangeError(QStringLiteral("The %1 file has %2 bytes; its layout (%3) needs %4")
                             .arg(QLatin1String(fileRole))
                             .arg(file.size())
                             .arg(layout.toString())
                             .arg(layout.length()));
    }
}

QByteArray bytesOf(const QByteArray &file, const CfgField &field) { return file.mid(field.offset, field.bytes); }

} // namespace

QCoro::Task<ConfigFile> CfgConverter::convert(ConfigFile source, CfgDescriptor target, ConfigFile templateFile) const {
    if (revisionKey(source.info().revision()) != revisionKey(descriptor_.revision()) ||
        revisionKey(templateFile.info().revision()) != revisionKey(target.revision())) {
        throw ArgumentError(QStringLiteral("Config version mismatch between .json and .cfg"));
    }
    requireLayoutLength(source.bytes(), descriptor_, "source");
    requireLayoutLength(templateFile.bytes(), target, "template");
    co_return ConfigFile(convertedBytes(source.bytes(), target, templateFile.bytes()));
}

QByteArray CfgConverter::convertedBytes(const QByteArray &source, const CfgDescriptor &target,
                                        const QByteArray &templateBytes) const {
    QByteArray out;
    // Fields are appended in target order, so the output's length is the sum of the target's field
    // sizes, which is what target.length() holds.
    for (const QString &category : target.cfgOrder()) {
        for (const auto &[name, field] : target.data().at(category.toStdString()).items()) {
            const CfgField wanted = CfgDescriptor::fieldAt(field);
            const std::optional<CfgField> old = descriptor_.field(category, QString::fromStdString(name));
            // A resized field takes the template's value, so that every later field keeps its offset.
            const bool fromSource =
                old && old->bytes == wanted.bytes && QString::fromStdString(name) != kPrefVersionField;
            out += fromSource ? bytesOf(source, *old) : bytesOf(templateBytes, wanted);
        }
    }
    return out;
}

QString CfgConverter::toString() const { return QStringLiteral("x -> ") + descriptor_.toString(); }

} // namespace ks
