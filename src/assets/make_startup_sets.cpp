// kadexa-make-startup-sets DIR: writes the two start-up sets into DIR for the logo command.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/factory/startup_set.h"

// Builds sets 1 and 2 in turn, each whole in memory, and writes each over any earlier file of its
// name in DIR. A stream found in error ends the run with 1, leaving a set already written in
// place; a wrong argument count gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kadexa-make-startup-sets DIR\n");
        return 2;
    }
    for (int n = 1; n <= 2; ++n) {
        const std::string path = std::string(argv[1]) + "/" + kadexa::factory::startup_set_file(n);
        const std::vector<std::uint8_t> set = kadexa::factory::make_startup_set(n);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(set.data()),
                  static_cast<std::streamsize>(set.size()));
        if (!out) {
            std::fprintf(stderr, "kadexa-make-startup-sets: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
