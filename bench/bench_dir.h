// A fresh folder under /tmp for a benchmark's own files (the window's program and settings
// files, downloads): made here, removed by the benchmark that asked for it.
#pragma once

#include <stdlib.h>

#include <string>

namespace kadexa::bench {

// The folder with its trailing slash; empty when none could be made.
inline std::string bench_dir() {
    char dir_template[] = "/tmp/kadexa-bench-XXXXXX";
    const char* made = ::mkdtemp(dir_template);
    return made != nullptr ? std::string(made) + "/" : std::string();
}

}  // namespace kadexa::bench
