/*
 * Tests ProductMapRepo, which loads the product map asset as an ordered JSON object, and
 * ProductMapLookup, which reads the deviceName object of such a map. Asset loads run to completion
 * through runUntilDone, and failures are compared by the text of the ks::Exception they throw.
 */
#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"
#include "ks_tidewell_app/src/features/device_list/domain/product_map_lookup.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include "run_until_done.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runUntilDone;
using tidewell::ProductMapLookup;

// A fresh container on every call, so each use loads the asset through its own repository.
nlohmann::ordered_json shippedMap() {
    tidewell::ProviderContainer container;
    return runUntilDone(container.read(tidewell::productMapRepoProvider)->_loadFromAssets());
}

// Gives the text of a ks::Exception thrown by action, or an empty string when nothing is thrown;
// exceptions of other types pass through to the test.
QString failureOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const ks::Exception &error) {
        return error.toString();
    }
    return QString();
}

TEST(ProductMapRepo, ReadsTheShippedAssetInItsOwnOrder) {
    const nlohmann::ordered_json map = shippedMap();
    std::vector<std::string> keys;
    for (const auto &[key, product] : map.at("deviceName").items()) {
        keys.push_back(key);
    }
    // Not sorted: the order is the file's.
    EXPECT_EQ(keys, (std::vector<std::string>{"KS-SIM", "KS-AMP4", "KS-BASE2", "Pelarine", "Lorvi"}));
}

// The first result is changed after loading, yet the second load still has KS-SIM.
TEST(ProductMapRepo, EachCallGivesItsOwnMap) {
    tidewell::ProviderContainer container;
    const auto repo = container.read(tidewell::productMapRepoProvider);
    nlohmann::ordered_json first = runUntilDone(repo->_loadFromAssets());
    first["deviceName"].erase("KS-SIM");
    const nlohmann::ordered_json second = runUntilDone(repo->_loadFromAssets());
    EXPECT_TRUE(second.at("deviceName").contains("KS-SIM"));
}

TEST(ProductMapRepo, AMissingAssetFailsWithTheLoadersError) {
    // A repository built with an asset path that does not exist; the failure text names that path.
    const tidewell::ProductMapRepo repo(QStringLiteral("assets/productmap/missing.json"));
    EXPECT_EQ(failureOf([&] { runUntilDone(repo._loadFromAssets()); }),
              QStringLiteral("Exception: Unable to load asset: assets/productmap/missing.json"));
}

TEST(ProductMapLookup, MembersAreNoneWhereTheMapLeavesThemOut) {
    const nlohmann::ordered_json map = shippedMap();
    struct Case {
        const char *key;
        std::optional<QString> hwdevtype;
        std::optional<QString> displayName;
        std::optional<QString> renameApi;
    };
    // Absent fields come back as nullopt rather than empty strings, and keys match
    // case-sensitively, so ks-sim finds nothing.
    const Case cases[] = {
        {"KS-SIM", QStringLiteral("0a1b"), QStringLiteral("Tidewell Simulated Device"),
         QStringLiteral("/cfg/devname.cgi")},
        {"KS-BASE2", QStringLiteral("0310"), QStringLiteral("Tidewell DECT Base 2"), std::nullopt},
        {"Pelarine", QStringLiteral("00ab"), QStringLiteral("Pelarine Handheld Microphone"), std::nullopt},
        {"ks-sim", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const tidewell::ProductMapEntry product = ProductMapLookup::product(map, QString::fromLatin1(c.key));
        EXPECT_EQ(product.hwdevtype, c.hwdevtype);
        EXPECT_EQ(product.displayName, c.displayName);
        EXPECT_EQ(product.renameApi, c.renameApi);
    }
}

TEST(ProductMapLookup, TheFirstKeyOfAHardwareTypeFollowsTheMapsOrder) {
    const auto map = nlohmann::ordered_json::parse(
        R"({"deviceName":{"Zeta":{"hwdevtype":"00ab"},"Alpha":{"hwdevtype":"00ab"},"Beta":{"hwdevtype":"00ac"}}})");
    // Zeta and Alpha share a type, and Zeta wins because it comes first in the parsed order, not
    // the sorted one; an unknown type gives nullopt.
    EXPECT_EQ(ProductMapLookup::firstKeyWithHwdevtype(map, QStringLiteral("00ab")), QStringLiteral("Zeta"));
    EXPECT_EQ(ProductMapLookup::firstKeyWithHwdevtype(map, QStringLiteral("00ad")), std::nullopt);
    EXPECT_EQ(ProductMapLookup::firstKeyWithHwdevtype(shippedMap(), QStringLiteral("00ab")),
              QStringLiteral("Pelarine"));
}

TEST(ProductMapLookup, AMapWithoutDeviceNameFailsEveryLookUp) {
    const auto map = nlohmann::ordered_json::parse(R"({"devices":{"KS-SIM":{}}})");
    const QString failure = QStringLiteral(R"(Exception: The product map has no "deviceName" object)");
    // Both lookups throw the same error when the map lacks deviceName, even for a key present
    // under another object.
    EXPECT_EQ(failureOf([&] { ProductMapLookup::product(map, QStringLiteral("KS-SIM")); }), failure);
    EXPECT_EQ(failureOf([&] { ProductMapLookup::firstKeyWithHwdevtype(map, QStringLiteral("0a1b")); }), failure);
}

} // namespace
