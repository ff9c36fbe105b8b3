// TempDir: a fresh directory under the system's temp folder, removed with its contents.
#pragma once

#include <string>

namespace kadexa::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The directory, ending with "/".
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace kadexa::test
