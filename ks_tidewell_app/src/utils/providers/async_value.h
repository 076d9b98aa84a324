#pragma once

#include "ks_firmware_loader/src/async/error_text.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace tidewell {

// The state of an asynchronous holder: idle (nothing asked yet, or an action without payload
// that ended well), loading (keeping the last data, if any, so screens may go on showing it),
// data, or error.
template <typename T = std::monostate>
class AsyncValue {
public:
    enum class Kind { idle, loading, data, error };

    static AsyncValue idle() { return AsyncValue(Kind::idle, std::nullopt, nullptr); }
    static AsyncValue loading(std::optional<T> previous = std::nullopt) {
        return AsyncValue(Kind::loading, std::move(previous), nullptr);
    }
    static AsyncValue data(T value) { return AsyncValue(Kind::data, std::move(value), nullptr); }
    static AsyncValue error(std::exception_ptr error) {
        return AsyncValue(Kind::error, std::nullopt, std::move(error));
    }

    Kind kind() const { return kind_; }
    bool isIdle() const { return kind_ == Kind::idle; }
    bool isLoading() const { return kind_ == Kind::loading; }
    bool hasData() const { return kind_ == Kind::data; }
    bool hasError() const { return kind_ == Kind::error; }

    // The data, or while loading the data from before; none otherwise.
    const std::optional<T> &value() const { return value_; }
    const std::exception_ptr &error() const { return error_; }
    // The error's text form as screens show it; empty without an error.
    QString errorText() const { return error_ ? ks::errorText(error_) : QString(); }

    // Loading, keeping the data of this value (when it has any).
    AsyncValue toLoading() const { return loading(value_); }

private:
    AsyncValue(Kind kind, std::optional<T> value, std::exception_ptr error)
        : kind_(kind), value_(std::move(value)), error_(std::move(error)) {}

    Kind kind_;
    std::optional<T> value_;
    std::exception_ptr error_;
};

} // namespace tidewell
