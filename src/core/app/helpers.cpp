// Directory, text and system helpers.
#include "core/app/helpers.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace kadexa {

namespace {

// Folders are worked out from the environment and the program's location, and each result ends
// with a slash so callers can append a file name directly. The resolvers only build paths;
// creating them is left to Make_Dir_Path. The remaining helpers parse hexadecimal text and rotate
// single bytes.
std::string with_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string home_dir(const std::function<std::optional<std::string>(const char*)>& getenv) {
    auto home = getenv("HOME");
    // An empty HOME is treated like a missing one and falls back to /tmp.
    return home && !home->empty() ? *home : std::string("/tmp");
}

}  // namespace

std::string Get_Program_Dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current directory stands in for the program's.
    if (ec) return "./";
    return with_slash(exe.parent_path().string());
}

std::optional<std::string> Process_Env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

void Process_Set_Priority(int nice) {
    ::setpriority(PRIO_PROCESS, 0, nice);
}

bool Is_System_Program_Dir(const std::string& dir) {
    // A packaged install: root can write there, but data belongs in the user's folder.
    for (const char* prefix : {"/usr/", "/bin/", "/sbin/"}) {
        // rfind from position 0 matches only at the start. The prefixes end with a slash, so
        // /usrdata/ does not match, and the caller adds a slash so that /bin does.
        if (dir.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

std::string Resolve_Program_Dir(
    const std::string& program_file_dir,
    const std::function<std::optional<std::string>(const char*)>& getenv) {
    if (auto home = getenv("KADEXA_HOME"); home && !home->empty()) return with_slash(*home);
    // The system folder test is separate from the write test because root passes the latter even
    // in /usr/bin/.
    if (!program_file_dir.empty() && !Is_System_Program_Dir(with_slash(program_file_dir)) &&
        ::access(program_file_dir.c_str(), W_OK) == 0)
        return with_slash(program_file_dir);
    if (auto xdg = getenv("XDG_DATA_HOME"); xdg && !xdg->empty())
        return with_slash(*xdg) + "kadexa/";
    return with_slash(home_dir(getenv)) + ".local/share/kadexa/";
}

std::string Resolve_Shared_Dir(const std::string& program_file_dir) {
    const std::filesystem::path dir = std::filesystem::path(with_slash(program_file_dir));
    // The path is simplified as text, without looking at the disk: /usr/bin/../share/kadexa
    // becomes /usr/share/kadexa, then gets its slash.
    return with_slash((dir / "../share/kadexa").lexically_normal().string());
}

std::string Find_Program_File(const std::vector<std::string>& dirs, const std::string& name) {
    std::error_code ec;
    for (const std::string& dir : dirs)
        if (!dir.empty() && std::filesystem::exists(dir + name, ec)) return dir + name;
    return (dirs.empty() ? std::string() : dirs.front()) + name;
}

std::string Resolve_Config_Dir(
    const std::function<std::optional<std::string>(const char*)>& getenv) {
    if (auto xdg = getenv("XDG_CONFIG_HOME"); xdg && !xdg->empty())
        return with_slash(*xdg) + "kadexa/";
    return with_slash(home_dir(getenv)) + ".config/kadexa/";
}

bool Make_Dir_Path(const std::string& path) {
    if (path.empty()) return true;
    struct stat st {};
    // An existing path succeeds only if it is a directory; a plain file of that name gives false.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string dir = path;
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const auto slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        // mkdir creates one level, so parents come first. For /a/b the recursion makes /a and
        // stops there, since its only slash is at position 0.
        if (!Make_Dir_Path(dir.substr(0, slash))) return false;
    }
    // EEXIST counts as success because something else may create the folder between the stat and
    // this call.
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

std::uint32_t Hex_Text_To_Number(const std::string& text) {
    std::uint32_t result = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        const std::size_t shift = 4 * (n - 1 - i);
        // Shifting a 32-bit value by 32 or more is undefined, so digits beyond the last eight are
        // skipped: 123456789 gives 0x23456789. An invalid character still takes up its place, so
        // 1x2 gives 0x102.
        if (shift < 32) result |= digit << shift;
    }
    return result;
}

std::uint8_t Rotate_Right_Byte(std::uint32_t value, unsigned n) {
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    n &= 7;
    // Masking the second shift keeps n = 0 in range, where both halves equal v. Rotating 0x01
    // right by 1 gives 0x00 | 0x80 = 0x80.
    return static_cast<std::uint8_t>((v >> n) | (v << ((8 - n) & 7)));
}

std::uint8_t Rotate_Left_Byte(std::uint32_t value, unsigned n) {
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    n &= 7;
    // The cast drops the bits pushed above the byte: 0x81 by 1 gives 0x102 | 0x01 = 0x103, stored
    // as 0x03.
    return static_cast<std::uint8_t>((v << n) | (v >> ((8 - n) & 7)));
}

std::uint8_t GetOSVersionInfo() {
    return 5;
}

}  // namespace kadexa
