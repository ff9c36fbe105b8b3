/*
 * Holds the line settings the card expects before and after identification and puts differences
 * from them into words. line_mismatch collects the host's differing values, so its text says what
 * the host uses, not what it should use.
 */
#include "sim/line.h"

#include "core/link/protocol_constants.h"

namespace kadexa::sim {

LineConfig probe_line() {
    return {protocol::kProbeBaud, 8, 1, LineParity::Mark};
}

LineConfig generation_line(int generation) {
    if (generation == 1) return {protocol::kGen1Baud, 8, 2, LineParity::None};
    if (generation == 2) return {protocol::kFastBaud, 8, 2, LineParity::Mark};
    // Also taken for numbers outside 1 to 6.
    return {protocol::kFastBaud, 8, 2, LineParity::None};
}

namespace {

const char* parity_name(LineParity parity) {
    // Both callers sort out Unknown first, so the default is only a fallback.
    switch (parity) {
        case LineParity::None:
            return "no parity";
        case LineParity::Mark:
            return "mark parity";
        case LineParity::Other:
            return "other parity";
        default:
            return "parity not known";
    }
}

}  // namespace

std::string line_mismatch(const LineConfig& actual, const LineConfig& expected) {
    std::string why;
    // A host with 1 stop bit and no parity against 2 stop bits and mark parity gives "1 stop bit,
    // no parity".
    auto add = [&why](const std::string& part) { why += (why.empty() ? "" : ", ") + part; };
    if (actual.baud != expected.baud) add(std::to_string(actual.baud) + " baud");
    if (actual.data_bits && expected.data_bits && actual.data_bits != expected.data_bits)
        add(std::to_string(actual.data_bits) + " data bits");
    if (actual.stop_bits != expected.stop_bits)
        add(std::to_string(actual.stop_bits) + " stop bit" + (actual.stop_bits == 1 ? "" : "s"));
    if (actual.parity != LineParity::Unknown && expected.parity != LineParity::Unknown &&
        actual.parity != expected.parity)
        add(parity_name(actual.parity));
    return why;
}

std::string describe(const LineConfig& line) {
    std::string text = std::to_string(line.baud) + " baud";
    // Unknown data bits and parity are left out: "9600 baud, 1 stop bit".
    if (line.data_bits) text += ", " + std::to_string(line.data_bits) + " data bits";
    if (line.parity != LineParity::Unknown) text += std::string(", ") + parity_name(line.parity);
    text += ", " + std::to_string(line.stop_bits) + " stop bit" + (line.stop_bits == 1 ? "" : "s");
    return text;
}

}  // namespace kadexa::sim
