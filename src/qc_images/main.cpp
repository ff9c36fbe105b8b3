// kadexa-qc-images DIR: writes the three Q.C. images of the factory's Q.C. run into DIR.
#include <cstdio>
#include <span>
#include <string>

#include "core/app/atomic_file.h"
#include "core/factory/qc_image.h"

// Builds each image as text in memory and writes it under its own name, stopping at the first
// failure; images already written stay. The exit code is 2 for a wrong argument count, 1 for a
// failed write and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kadexa-qc-images DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    for (const char* name : {"QC_8M.HX", "QC_16M.HX", "QC_8M_KDX3.HX"}) {
        const std::string text =
            kadexa::factory::qc_image_srecord(kadexa::factory::qc_image_sectors(name));
        // Views text without copying, so text must outlive the write.
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        const std::string error = kadexa::write_file_atomically(dir + name, bytes);
        if (!error.empty()) {
            std::fprintf(stderr, "%s%s: %s\n", dir.c_str(), name, error.c_str());
            return 1;
        }
    }
    return 0;
}
