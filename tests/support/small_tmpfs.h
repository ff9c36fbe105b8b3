// SmallTmpfs: a tmpfs of a few kilobytes mounted for a test, a disk that fills up for real;
// unmounted when the test leaves. Mounting needs root where mounts are allowed: tests skip
// when mounted() is false.
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace kadexa::test {

class SmallTmpfs {
public:
    // Mounts a tmpfs of size (as mount takes it: "64k") on the new folder path.
    SmallTmpfs(const std::string& path, const std::string& size) : path_(path) {
        std::error_code ec;
        std::filesystem::create_directory(path_, ec);
        mounted_ = ::mount("kadexa-test", path_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount(path_.c_str());
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool mounted_ = false;
};

}  // namespace kadexa::test
