// Small shared helpers: directories, hexadecimal text, byte rotations, system queries.
// Example: Make_Dir_Path("/tmp/a/b/c/") creates a, b and c; Hex_Text_To_Number("ff") == 255.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kadexa {

// Directory of the program file, ending with "/".
std::string Get_Program_Dir();

// True for the system's program folders (/usr/..., /bin/, /sbin/), which never hold data.
bool Is_System_Program_Dir(const std::string& dir);

// Where the program keeps its data: KADEXA_HOME when set, else the program's own directory
// when writable and not a system folder (a portable install), else $XDG_DATA_HOME/kadexa
// (~/.local/share/kadexa). getenv is injected so tests need not change the process environment.
// Ends with "/".
std::string Resolve_Program_Dir(
    const std::string& program_file_dir,
    const std::function<std::optional<std::string>(const char*)>& getenv);

// Where the read-only files installed with the program live (the Q.C. images, the start-up
// sets): the program's folder's ../share/kadexa/, so /usr/share/kadexa/ for /usr/bin/.
// Ends with "/".
std::string Resolve_Shared_Dir(const std::string& program_file_dir);

// A file the program ships, in the first of the folders that holds it: the data folder (a
// portable install, or a file put there on purpose), the program's own folder (where a build
// leaves it), the shared folder (an installed program). Missing everywhere: the first
// folder's name, for the message. Each folder ends with "/"; empty ones are skipped.
std::string Find_Program_File(const std::vector<std::string>& dirs, const std::string& name);

// Per-user configuration folder: $XDG_CONFIG_HOME/kadexa (~/.config/kadexa). Ends with "/".
std::string Resolve_Config_Dir(
    const std::function<std::optional<std::string>(const char*)>& getenv);

// The process environment as the resolvers above take it.
std::optional<std::string> Process_Env(const char* name);

// The process's scheduling priority (a nice value; raising it may be refused, which is fine).
void Process_Set_Priority(int nice);

// Creates path and every missing parent; true when it exists afterwards or path is empty.
bool Make_Dir_Path(const std::string& path);

// Digit i of an n-digit text goes to bit 4 * (n - 1 - i); other characters count as 0.
std::uint32_t Hex_Text_To_Number(const std::string& text);

std::uint8_t Rotate_Right_Byte(std::uint32_t value, unsigned n);
std::uint8_t Rotate_Left_Byte(std::uint32_t value, unsigned n);

// The platform kind of the version query: 5 here ("any other platform").
std::uint8_t GetOSVersionInfo();

}  // namespace kadexa
