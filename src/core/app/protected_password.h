// The order-service password at rest: sealed with a random per-user key kept in a file only
// the user can read. A stored value without the prefix is an older plain password.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kadexa {

inline constexpr const char* kProtectedPrefix = "kdxsb1:";

bool Is_Protected_Password(const std::string& stored);

inline constexpr const char* kPasswordKeyFile = "password.key";

enum class KeyFileState {
    Missing,     // none yet: the first sealing makes it
    Good,        // the right size, only the user can read it
    Tightened,   // others could read or write it: it is 0600 now
    WrongSize,   // it cannot be the key; nothing sealed with it can be opened
    Unreadable,  // it cannot be opened or is no regular file
};

struct KeyFileCheck {
    KeyFileState state = KeyFileState::Missing;
    std::string path;
    unsigned old_mode = 0;   // Tightened: the mode it had
    std::uint64_t size = 0;  // WrongSize: its size in bytes
    std::string reason;      // Unreadable: why
};

// The number of bytes a key holds.
std::size_t Password_Key_Size();

// Looks at the key file in key_dir before it is used; a key open to others is made 0600.
KeyFileCheck Check_Password_Key(const std::string& key_dir);

// Sets a broken key aside as password.key.bad and makes a new one (after the user agreed:
// what the old key sealed is lost). False when no new key could be made.
bool Renew_Password_Key(const std::string& key_dir);

// Seals plain with the key in key_dir (made on first use, mode 0600). nullopt on failure,
// also when the key file exists but is not a key: it is never replaced here.
std::optional<std::string> Protect_Password(const std::string& plain, const std::string& key_dir);

// The plain password of a stored value: a protected value is opened with the key; a value
// without the prefix is returned as it is. nullopt when a protected value cannot be opened.
std::optional<std::string> Unprotect_Password(const std::string& stored,
                                              const std::string& key_dir);

}  // namespace kadexa
