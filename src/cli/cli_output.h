// Where a command of kadexa-cli writes: stdout and stderr, or, while it runs for one port of
// a station, that port's own buffers (set for the calling thread only).
// Example: OutputTo to(port_out, port_err); std::fprintf(out(), "Installed: %s\n", name);
#pragma once

#include <cstdio>

namespace kadexa::cli {

std::FILE* out();
std::FILE* err();

// The calling thread's commands write to these streams until the guard ends.
class OutputTo {
public:
    OutputTo(std::FILE* out, std::FILE* err);
    ~OutputTo();
    OutputTo(const OutputTo&) = delete;
    OutputTo& operator=(const OutputTo&) = delete;

private:
    std::FILE* old_out_;
    std::FILE* old_err_;
};

}  // namespace kadexa::cli
