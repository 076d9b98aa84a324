#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// "01 FF 10" -> the three bytes.
inline QByteArray hex(const char *spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }

// Names a parameterised case after its struct's name field.
inline constexpr auto caseName = [](const auto &info) { return std::string(info.param.name); };

// Runs fn and checks that it throws exactly an E (or a subclass) with the given message, if any.
template <typename E>
::testing::AssertionResult throwsWith(const std::function<void()> &fn,
                                      const std::optional<QString> &message = std::nullopt) {
    try {
        fn();
    } catch (const E &e) {
        if (message && e.message() != *message) {
            return ::testing::AssertionFailure() << "message was \"" << e.message().toStdString() << "\"";
        }
        return ::testing::AssertionSuccess();
    } catch (const std::exception &e) {
        return ::testing::AssertionFailure() << "threw another kind: " << e.what();
    }
    return ::testing::AssertionFailure() << "threw nothing";
}

} // namespace testing_support
