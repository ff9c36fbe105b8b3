// The order-service password at rest: sealed with a random per-user key kept in a file only
// the user can read. A stored value without the prefix is an older plain password.
#pragma once

#include <optional>
#include <string>

namespace kadexa {

inline constexpr const char* kProtectedPrefix = "kdxsb1:";

bool Is_Protected_Password(const std::string& stored);

// Seals plain with the key in key_dir (made on first use, mode 0600). nullopt on failure.
std::optional<std::string> Protect_Password(const std::string& plain, const std::string& key_dir);

// The plain password of a stored value: a protected value is opened with the key; a value
// without the prefix is returned as it is. nullopt when a protected value cannot be opened.
std::optional<std::string> Unprotect_Password(const std::string& stored,
                                              const std::string& key_dir);

}  // namespace kadexa
