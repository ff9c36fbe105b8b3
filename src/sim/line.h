// Line settings as the card sees them and the ones it expects: the probe settings for the
// identify byte, the generation's own settings after identification.
#pragma once

#include <string>

namespace kadexa::sim {

// What the card can tell about the host's port; Unknown where it cannot.
enum class LineParity { Unknown, None, Mark, Other };

struct LineConfig {
    int baud = 0;       // 0: not known
    int data_bits = 0;  // 0: not known
    int stop_bits = 0;  // 0: not known
    LineParity parity = LineParity::Unknown;
    bool operator==(const LineConfig&) const = default;
};

LineConfig probe_line();
LineConfig generation_line(int generation);
// Empty when actual fits expected; fields either side does not know are not compared.
std::string line_mismatch(const LineConfig& actual, const LineConfig& expected);
std::string describe(const LineConfig& line);

}  // namespace kadexa::sim
