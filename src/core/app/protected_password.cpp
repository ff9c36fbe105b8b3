// Password sealing with libsodium secretbox and a per-user key file.
#include "core/app/protected_password.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "core/app/helpers.h"

namespace kadexa {

namespace {

// Joins folder and file name with exactly one slash, so "/a" and "/a/" lead to the same file. An
// empty folder stays empty and gives a path relative to the current directory. user_key cuts the
// file name off again by its length and relies on it being the last part.
std::string key_path(const std::string& key_dir) {
    std::string dir = key_dir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + kPasswordKeyFile;
}

// Loops because read may deliver fewer bytes than asked for. End of file and an error both give
// false, and the buffer may then be partly filled, so its content must not be used.
bool read_exact(int fd, unsigned char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// The key file's bytes; nullopt when it is not a regular file of the key's size. Missing:
// errno is ENOENT.
std::optional<std::vector<unsigned char>> read_key(const std::string& path) {
    std::vector<unsigned char> key(crypto_secretbox_KEYBYTES);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // errno from open is left as it is, since user_key tells a missing file from an unreadable one
    // by it.
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // The tests run from left to right, so nothing is read unless the open file is a regular one
    // of exactly the key's size. One byte more or less is refused rather than cut or padded.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    static_cast<std::uint64_t>(st.st_size) == key.size() &&
                    read_exact(fd, key.data(), key.size());
    ::close(fd);
    if (!ok) {
        // A file of the wrong size sets no errno of its own, and close may change it. A fixed
        // value other than ENOENT keeps user_key from taking a bad file for a missing one.
        errno = EINVAL;
        return std::nullopt;
    }
    return key;
}

// The user's key; made when missing (create_if_missing) with mode 0600. A new key is written
// whole beside the file and linked into place, so that two windows making it at once agree
// on one key and neither reads a half-written file.
std::optional<std::vector<unsigned char>> user_key(const std::string& key_dir,
                                                   bool create_if_missing) {
    const std::string path = key_path(key_dir);
    // Keeps the trailing slash; empty when key_dir was empty.
    const std::string dir =
        path.substr(0, path.size() - std::char_traits<char>::length(kPasswordKeyFile));
    if (auto key = read_key(path)) return key;
    // errno must be tested first, before Make_Dir_Path can change it. A key file that exists but
    // cannot be used ends here with nullopt and is left in place, because a new key could not open
    // what the old one sealed. Renew_Password_Key moves such a file away before it comes here.
    if (errno != ENOENT || !create_if_missing || !Make_Dir_Path(dir)) return std::nullopt;
    ::chmod(dir.c_str(), 0700);
    std::vector<unsigned char> key(crypto_secretbox_KEYBYTES);
    randombytes_buf(key.data(), key.size());
    // The temporary file is in the key's own folder because a hard link cannot cross file systems.
    // mkostemp replaces the six X characters in this string, so temp then holds the real name.
    std::string temp = path + ".new-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The mode is set before the key is written, so its bytes are never in a file with wider
    // rights. fsync comes before the link, so the final name is given only to data already
    // flushed. A short write counts as a failure.
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    // link fails with EEXIST when the name is taken, where rename would replace the other window's
    // key and make passwords sealed with it unreadable.
    const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    // Saved at once, since unlink below can overwrite errno. Removing the temporary name leaves a
    // linked key in place under its final name.
    const int link_error = errno;
    ::unlink(temp.c_str());
    if (linked) return key;
    if (written && link_error == EEXIST) return read_key(path);  // another window was first
    return std::nullopt;
}

}  // namespace

std::size_t Password_Key_Size() {
    return crypto_secretbox_KEYBYTES;
}

// Judges the key file by type, size and mode alone; the content is not read, so Good does not
// prove that it can be opened. A missing file returns with the state the check started with. The
// call can change the disk: a file with mode 0644 is set to 0600 and reported as Tightened with
// old_mode 0644.
KeyFileCheck Check_Password_Key(const std::string& key_dir) {
    KeyFileCheck check;
    check.path = key_path(key_dir);
    struct stat st {};
    if (::stat(check.path.c_str(), &st) != 0) {
        if (errno == ENOENT) return check;
        check.state = KeyFileState::Unreadable;
        check.reason = std::strerror(errno);
        return check;
    }
    // Comes before the size test because a directory or device has a size too, and that number
    // would say nothing about a key.
    if (!S_ISREG(st.st_mode)) {
        check.state = KeyFileState::Unreadable;
        check.reason = "it is not a regular file";
        return check;
    }
    if (static_cast<std::uint64_t>(st.st_size) != Password_Key_Size()) {
        check.state = KeyFileState::WrongSize;
        check.size = static_cast<std::uint64_t>(st.st_size);
        return check;
    }
    check.state = KeyFileState::Good;
    // Any right for group or others counts as open. A stricter mode such as 0400 passes and is not
    // changed.
    if ((st.st_mode & 077) != 0) {
        // Drops the file type and keeps the permission and special bits, so st_mode 0100644 is
        // kept as 0644. It is taken before chmod, while the old mode is still known.
        check.old_mode = st.st_mode & 07777u;
        if (::chmod(check.path.c_str(), 0600) != 0) {
            check.state = KeyFileState::Unreadable;
            check.reason = std::string("it is open to others and cannot be made private: ") +
                           std::strerror(errno);
            return check;
        }
        check.state = KeyFileState::Tightened;
    }
    return check;
}

// Passwords sealed with the old key cannot be opened with the new one, so they must be entered
// again. If making the new key fails, the old file remains under its ".bad" name.
bool Renew_Password_Key(const std::string& key_dir) {
    // sodium_init may be called again and again: it returns 1 when it has already run, and only a
    // negative value is a failure.
    if (sodium_init() < 0) return false;
    const std::string path = key_path(key_dir);
    // The old file has to go first, as user_key would simply return a key that is still readable.
    // A missing file is fine; any other failure stops here with the old key in place. An earlier
    // ".bad" file is replaced.
    if (::rename(path.c_str(), (path + ".bad").c_str()) != 0 && errno != ENOENT) return false;
    auto key = user_key(key_dir, true);
    if (!key) return false;
    // Only success is reported, so this copy of the key is wiped before its memory is freed.
    sodium_memzero(key->data(), key->size());
    return true;
}

bool Is_Protected_Password(const std::string& stored) {
    // Searching backwards from position 0 can match only at the very start, so the prefix further
    // inside a password does not count.
    return stored.rfind(kProtectedPrefix, 0) == 0;
}

// Seals the text under the user's key, which is made on first use, and returns the prefix followed
// by base64 of nonce, authentication tag and encrypted text. Unprotect_Password reads the same
// layout, so the two must change together. An 8-byte password gives 24 + 16 + 8 = 48 bytes, which
// is 64 base64 characters. On nullopt nothing was sealed.
std::optional<std::string> Protect_Password(const std::string& plain, const std::string& key_dir) {
    if (sodium_init() < 0) return std::nullopt;
    auto key = user_key(key_dir, true);
    if (!key) return std::nullopt;
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   plain.size());
    unsigned char* nonce = box.data();
    // A nonce must not repeat under one key, so each call draws a new one. It is stored in front
    // because opening needs it, and sealing the same password twice gives different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key->data());
    sodium_memzero(key->data(), key->size());
    // The length from libsodium includes the closing zero byte, 65 for the example of 48 bytes.
    // The resize below cuts the string back to the 64 characters before it.
    std::string b64(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), box.data(), box.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    b64.resize(b64.find('\0'));
    return std::string(kProtectedPrefix) + b64;
}

// Reverses Protect_Password. Text without the prefix comes back unchanged, so a password stored in
// plain form still works. nullopt means that the text is damaged, the key is missing or unusable,
// or the key is not the one that sealed it; the caller cannot tell which.
std::optional<std::string> Unprotect_Password(const std::string& stored,
                                              const std::string& key_dir) {
    if (!Is_Protected_Password(stored)) return stored;
    if (sodium_init() < 0) return std::nullopt;
    const std::string b64 = stored.substr(std::char_traits<char>::length(kProtectedPrefix));
    // Base64 decodes to fewer bytes than it has characters, so this size is always enough; len
    // receives the real count.
    std::vector<unsigned char> box(b64.size());
    std::size_t len = 0;
    // No characters are skipped and no end pointer is passed, so a stray space or line break makes
    // decoding fail instead of being ignored.
    if (sodium_base642bin(box.data(), box.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    // Keeps the unsigned subtraction for plain from wrapping round. Exactly 40 bytes is allowed
    // and is a sealed empty password.
    if (len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    // No key is made here, since a fresh one could not open text sealed earlier.
    auto key = user_key(key_dir, false);
    if (!key) return std::nullopt;
    std::string plain(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // The tag is checked before anything is decrypted, so a wrong key or a single changed byte
    // gives an error and not a garbled password.
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), box.data() + crypto_secretbox_NONCEBYTES,
        len - crypto_secretbox_NONCEBYTES, box.data(), key->data());
    // Wiped before rc is looked at, so the failing path clears the key too.
    sodium_memzero(key->data(), key->size());
    if (rc != 0) return std::nullopt;
    return plain;
}

}  // namespace kadexa
