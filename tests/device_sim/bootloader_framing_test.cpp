/*
 * Tests the simulator's bootloader CRC and the framing of its datagrams.
 */
#include "tools/device_sim/src/bootloader_crc.h"
#include "tools/device_sim/src/bootloader_framing.h"

#include <gtest/gtest.h>

namespace {

TEST(BootloaderFramingTest, CrcHasTheXmodemCheckValue) {
    // 0x31C3 is the XMODEM check value for the digits 1 to 9; the CRC of no bytes is zero.
    EXPECT_EQ(sim::bootloaderCrc16("123456789"), 0x31C3);
    EXPECT_EQ(sim::bootloaderCrc16({}), 0);
}

TEST(BootloaderFramingTest, FramingEscapesExactlyTheThreeLinkBytes) {
    // A frame opens with 01 and closes with 04, and each 01, 04 or 10 inside the payload is
    // preceded by 10, as the expected bytes show.
    EXPECT_EQ(sim::BootloaderFraming::frame(QByteArray::fromHex("ffff01bddc")),
              QByteArray::fromHex("01ffff1001bddc04"));
    EXPECT_EQ(sim::BootloaderFraming::frame(QByteArray::fromHex("10040102")), QByteArray::fromHex("0110101004100102"
                                                                                                  "04"));
}

TEST(BootloaderFramingTest, UnframingTakesEveryEscapedByteAsData) {
    EXPECT_EQ(sim::BootloaderFraming::unframe(QByteArray::fromHex("01aa1010bb04")), QByteArray::fromHex("aa10bb"));
    EXPECT_EQ(sim::BootloaderFraming::unframe(QByteArray::fromHex("01aa1004bb04")), QByteArray::fromHex("aa04bb"));
    EXPECT_EQ(sim::BootloaderFraming::unframe(QByteArray::fromHex("01aa1004")), QByteArray::fromHex("aa"));
    // A frame with no start byte, no end byte, or no bytes at all gives no result.
    EXPECT_FALSE(sim::BootloaderFraming::unframe(QByteArray::fromHex("aa04")));
    EXPECT_FALSE(sim::BootloaderFraming::unframe(QByteArray::fromHex("01aa")));
    EXPECT_FALSE(sim::BootloaderFraming::unframe({}));
}

} // namespace
