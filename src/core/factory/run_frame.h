// RunFrame: the frame around a programming, verify, check or read run. While it lives the
// window is disabled, the program busy, its priority raised and the wait window shown; its end
// puts back what it found, on every way out, so runs nest (the automatic run calls the others).
// Example: RunFrame frame(f, f.Message_Cache[msg::kVerifying]); ... frame.elapsed_text();
#pragma once

#include <cstdint>
#include <string>

namespace kadexa {

class TForm_MAIN;

class RunFrame {
public:
    RunFrame(TForm_MAIN& f, const std::string& wait_text);
    ~RunFrame();
    RunFrame(const RunFrame&) = delete;
    RunFrame& operator=(const RunFrame&) = delete;

    // Milliseconds since the frame began, as the time fields show them ("1234 ms").
    std::string elapsed_text() const;
    // The wait window's bar at done of total, and its text: the phase, how far the run is and
    // the time left at the rate measured so far. sectors false: done is a percentage.
    void progress(std::uint32_t done, std::uint32_t total, bool sectors = true);

private:
    TForm_MAIN& f_;
    std::string phase_;
    std::uint64_t start_ms_;
    bool was_busy_, was_enabled_, showed_wait_;
};

}  // namespace kadexa
