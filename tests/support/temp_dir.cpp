// Temporary directories for tests.
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace kadexa::test {

TempDir::TempDir() {
    const auto base = std::filesystem::temp_directory_path() / "kadexa-test-XXXXXX";
    std::string pattern = base.string();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and pattern then holds
    // the real name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // With ec a failed removal is not thrown out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace kadexa::test
