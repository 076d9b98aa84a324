/*
 * Loads configuration layout descriptors from bundled JSON assets and converts configuration files
 * between revisions. loadConverter looks up an info's descriptor file through the descriptor map,
 * parses it, and caches the descriptor and a converter built from it under that info. convert
 * reads the source info's converter and the target info's descriptor from those caches, so
 * loadConverter must have completed for both infos first. The provider builds each instance with
 * empty caches on the data logger.
 */
#include "ks_tidewell_app/src/features/configuration/data/configuration_converter.h"

#include "ks_tidewell_app/src/features/configuration/domain/configuration_converter_not_available.h"
#include "ks_tidewell_app/src/features/configuration/domain/configuration_descriptor_not_available.h"
#include "ks_tidewell_app/src/utils/asset_loader.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

namespace {

// Parses JSON text and turns any parse error into ks::Exception naming the asset path and the
// parser's message, so the failure says which asset was bad.
nlohmann::ordered_json decoded(const QString &text, const QString &path) {
    try {
        return nlohmann::ordered_json::parse(text.toStdString());
    } catch (const nlohmann::ordered_json::exception &error) {
        throw ks::Exception(QStringLiteral("Invalid JSON in ") + path + QStringLiteral(": ") +
                            QString::fromUtf8(error.what()));
    }
}

// JSON object keys are std::string, so QString keys are converted before each lookup.
std::string key(const QString &text) { return text.toStdString(); }

} // namespace

QCoro::Task<QString> ConfigurationConverter::descriptorFilename(ks::ConfigInfo info) {
    auto loading = AssetLoader::loadString(kDescriptorMap);
    const nlohmann::ordered_json map = decoded(co_await std::move(loading), kDescriptorMap);
    const auto descriptors = map.find("descriptorMap");
    // The map needs an object "descriptorMap" keyed by device type id; a missing key, a non-object
    // or an absent id all fail with the same message.
    if (descriptors == map.end() || !descriptors->is_object() || !descriptors->contains(key(info.devTypeId()))) {
        throw ks::Exception(QStringLiteral("No descriptors for device type with id ") + info.devTypeId() +
                            QStringLiteral(" found"));
    }
    const nlohmann::ordered_json &revisions = descriptors->at(key(info.devTypeId()));
    // Revisions are keyed by the revision's string form.
    const QString revision = info.revision().toString();
    if (!revisions.is_object() || !revisions.contains(key(revision))) {
        throw ks::Exception(QStringLiteral("Descriptor for revision ") + revision + QStringLiteral(" not found"));
    }
    const nlohmann::ordered_json &entry = revisions.at(key(revision));
    // A non-object entry and a non-string filename both end in the "has no filename" error.
    const auto filename = entry.is_object() ? entry.find("filename") : entry.end();
    if (filename == entry.end() || !filename->is_string()) {
        throw ks::Exception(QStringLiteral("Descriptor for revision ") + revision + QStringLiteral(" has no filename"));
    }
    co_return QString::fromStdString(filename->get<std::string>());
}

QCoro::Task<> ConfigurationConverter::loadConverter(ks::ConfigInfo info) {
    auto naming = descriptorFilename(info);
    const QString filename = co_await std::move(naming);
    // Only a plain file name: the map must not lead outside the descriptor folder.
    if (filename.isEmpty() || filename.contains(u'/') || filename.contains(u'\\') || filename.startsWith(u'.')) {
        throw ks::Exception(QStringLiteral("Invalid descriptor file name: ") + filename);
    }
    const QString path = kDescriptorFolder + filename;
    auto loading = AssetLoader::loadString(path);
    const QString text = co_await std::move(loading);
    const ks::CfgDescriptor descriptor = ks::CfgDescriptor::fromJson(decoded(text, path));
    // insert_or_assign replaces what an earlier load cached under the same info, so reloading
    // takes the asset afresh.
    descriptors_.insert_or_assign(info, descriptor);
    const ks::CfgConverter converter(descriptor);
    logger_->info(QStringLiteral("Created converter: ") + converter.toString());
    converters_.insert_or_assign(info, converter);
}

QCoro::Task<ks::ConfigFile> ConfigurationConverter::convert(ks::ConfigFile source, ks::ConfigFile target) const {
    // The converter is looked up by the source's info but the descriptor by the target's, so both
    // infos must have been loaded.
    const auto converter = converters_.find(source.info());
    if (converter == converters_.end()) {
        throw ConfigurationConverterNotAvailable(target.info());
    }
    const auto descriptor = descriptors_.find(target.info());
    if (descriptor == descriptors_.end()) {
        throw ConfigurationDescriptorNotAvailable(target.info());
    }
    logger_->info(QStringLiteral("Convert: ") + source.info().toString() + QStringLiteral(" -> ") +
                  target.info().toString());
    // Copies: this instance may be dropped while the conversion runs.
    const ks::CfgConverter cfgConverter = converter->second;
    const ks::CfgDescriptor layout = descriptor->second;
    // source and target are moved in; neither is used after this call.
    auto converting = cfgConverter.convert(std::move(source), layout, std::move(target));
    co_return co_await std::move(converting);
}

const Provider<ConfigurationConverter> configurationConverterProvider{
    QStringLiteral("configurationConverterProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<ConfigurationConverter>(*ref.read(dataLoggerProvider)); }};

} // namespace tidewell
