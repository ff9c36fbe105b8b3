// Result<T>: the value of a pure reader or writer, or the fault code that stopped it
// (fault::kBnFraming, ...). Readers never throw; callers report the code on the status line.
// Example: auto r = files::decode_bn(bytes); if (!r.ok()) report(r.fault());
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kadexa {

template <class T>
class [[nodiscard]] Result {
public:
    static Result success(T value) { return Result(std::move(value), {}); }
    static Result failure(std::string_view fault) { return Result(std::nullopt, fault); }

    bool ok() const { return value_.has_value(); }
    // Empty when ok().
    const std::string& fault() const { return fault_; }
    // Only when ok().
    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    Result(std::optional<T> value, std::string_view fault)
        : value_(std::move(value)), fault_(fault) {}
    std::optional<T> value_;
    std::string fault_;
};

}  // namespace kadexa
