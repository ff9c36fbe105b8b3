// The calling thread's output streams.
#include "cli/cli_output.h"

namespace kadexa::cli {

namespace {

// Per thread, so that the ports of a station never share one; null: the process's own.
thread_local std::FILE* t_out = nullptr;
thread_local std::FILE* t_err = nullptr;

}  // namespace

std::FILE* out() {
    return t_out ? t_out : stdout;
}

std::FILE* err() {
    return t_err ? t_err : stderr;
}

OutputTo::OutputTo(std::FILE* out, std::FILE* err) : old_out_(t_out), old_err_(t_err) {
    t_out = out;
    t_err = err;
}

OutputTo::~OutputTo() {
    t_out = old_out_;
    t_err = old_err_;
}

}  // namespace kadexa::cli
