// Result<T>: the value of a software-file reader or writer, or the fault code that stopped it
// ("0011", ...). The readers never throw; callers report the code on the status line.
// Example: auto r = files::decode_bn(bytes); if (!r.ok()) report(r.fault());
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kadexa::files {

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

// Fault codes of the software-file readers.
inline constexpr std::string_view kFaultFileRead = "0010";   // cannot open or read
inline constexpr std::string_view kFaultBnFraming = "0011";  // no tag pair, cut record
inline constexpr std::string_view kFaultBnHeaderCheck = "0012";
inline constexpr std::string_view kFaultBnImageLength = "0013";
inline constexpr std::string_view kFaultBnImageCheck = "0014";
inline constexpr std::string_view kFaultBnSectorCheck = "0015";
inline constexpr std::string_view kFaultBnCatalogueCheck = "0016";
inline constexpr std::string_view kFaultCatalogue = "0017";  // signature, count, size
inline constexpr std::string_view kFaultSrecNoData = "0019";
// Memory ran out while an image grew; shown as it stands, without a fault code.
inline constexpr std::string_view kFaultNoMemory = "debug xx1";

}  // namespace kadexa::files
