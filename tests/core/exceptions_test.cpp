/*
 * Checks the text each exception kind gives, both through errorText and through what(). The plain,
 * device and empty-datagram exceptions print with an "Exception: " prefix. LoaderException adds
 * the device address after "for". CrcException prints only its name, TextError prints its message
 * bare, and a standard exception prints its what() text.
 */
#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <gtest/gtest.h>

namespace {

// Wraps errorText so that each case reads as a plain call on an exception_ptr.
QString textOf(const std::exception_ptr &error) { return ks::errorText(error); }

TEST(Exceptions, TextForms) {
    const QHostAddress device(QStringLiteral("10.0.0.7"));
    // KSDeviceException and EmptySocketException print with the generic "Exception:" prefix, not
    // with their own names.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(ks::Exception(QStringLiteral("No more ports"))),
         QStringLiteral("Exception: No more ports")},
        {std::make_exception_ptr(ks::KSDeviceException(QStringLiteral("Query not understood by device"))),
         QStringLiteral("Exception: Query not understood by device")},
        {std::make_exception_ptr(ks::EmptySocketException()), QStringLiteral("Exception: Datagram empty")},
        {std::make_exception_ptr(ks::LoaderException(QStringLiteral("Program Flash error"), device)),
         QStringLiteral("LoaderException for 10.0.0.7: Program Flash error")},
        {std::make_exception_ptr(ks::CrcException()), QStringLiteral("CrcException")},
        {std::make_exception_ptr(ks::LEDCException(QStringLiteral("abort byte found in data"))),
         QStringLiteral("LEDCException: abort byte found in data")},
        {std::make_exception_ptr(ks::TextError(QStringLiteral("Scanning Error"))), QStringLiteral("Scanning Error")},
        {std::make_exception_ptr(std::runtime_error("plain")), QStringLiteral("plain")},
    };
    for (const auto &[error, expected] : cases) {
        EXPECT_EQ(textOf(error), expected);
    }
}

TEST(Exceptions, WhatMatchesTheTextForm) {
    const ks::LoaderException failure(QStringLiteral("Reservation failed"), QHostAddress(QStringLiteral("10.0.0.5")));
    EXPECT_STREQ(failure.what(), "LoaderException for 10.0.0.5: Reservation failed");
    // Reading what() through a std::exception reference gives the same full text, so code that
    // catches std::exception sees the device address too.
    const std::exception &asStd = failure;
    EXPECT_STREQ(asStd.what(), "LoaderException for 10.0.0.5: Reservation failed");
}

} // namespace
