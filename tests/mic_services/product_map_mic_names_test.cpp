/*
 * Checks product name look-up. The shipped product map resolves a model to its display name, while
 * an unknown model or an unreadable map fails with a named exception. The scan and connection
 * services from the provider container fill productName from that map.
 */
#include "tests/mic_services/mic_services_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/data/product_map_mic_names.h"

namespace mic_services_test {
namespace {

TEST(ProductMapMicNamesTest, AModelsDisplayNameComesFromTheShippedMap) {
    tidewell::ProviderContainer container;
    const auto names = container.read(tidewell::micProductNamesProvider);
    // Pelarine is in the shipped map and Orvane is not.
    EXPECT_EQ(runUntilDone(names->displayNameOf(QStringLiteral("Pelarine"))), kProductName);
    EXPECT_EQ(failureOf(names->displayNameOf(QStringLiteral("Orvane"))),
              QStringLiteral("Exception: The product map has no entry for Orvane"));
}

TEST(ProductMapMicNamesTest, AMapThatCannotBeReadFailsTheLookUp) {
    // Built directly with a repo whose asset path does not exist.
    const tidewell::ProductMapMicNames names(
        std::make_shared<const tidewell::ProductMapRepo>(QStringLiteral("assets/productmap/missing.json")));
    EXPECT_EQ(failureOf(names.displayNameOf(QStringLiteral("Pelarine"))),
              QStringLiteral("Exception: Unable to load asset: assets/productmap/missing.json"));
}

using MicServiceProvidersTest = MicServicesTest;

TEST_F(MicServiceProvidersTest, TheServicesOfTheHoldersListThePortsAndReadTheShippedMap) {
    // One port mapped to the simulator, so the scan lists exactly one microphone.
    setPorts({{kMicPort, microphone.path()}});
    runUntilDone(container.read(tidewell::micScanServiceProvider)->scan());
    ASSERT_EQ(listRepo()->state().size(), 1);
    EXPECT_EQ(listRepo()->state().at(0).info.productName, kProductName);

    runUntilDone(container.read(tidewell::micConnectionServiceProvider)->connect(kMicPort, std::nullopt));
    ASSERT_NE(connectionRepo()->state(), nullptr);
    EXPECT_EQ(connectionRepo()->state()->info.productName, kProductName);
}

} // namespace
} // namespace mic_services_test
