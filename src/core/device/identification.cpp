// The identification table of the six cartridge generations.
#include "core/device/identification.h"

#include "core/app/fault_codes.h"
#include "core/link/protocol_constants.h"

namespace kadexa {

namespace {

// Turns a cartridge's identify answer into its generation, line settings, sector counts, mapping
// sectors and memo text. The answer's length is checked first; a length of 9 means generation I,
// and otherwise the last counted byte selects the case. A case that cannot accept its data breaks
// out of the switch and ends in the unknown-type fault. The text helpers at the end turn bytes
// into hex, and the serial display compares and rewrites that hex form.
constexpr char kHex[] = "0123456789ABCDEF";

// Only the low eight bits are shown: 0x1A3 gives "A3".
std::string hex2(unsigned v) {
    return {kHex[(v >> 4) & 15], kHex[v & 15]};
}

// Reads n bytes, highest first: 01 00 gives 256. There is no bounds check, so callers test the
// answer's size beforehand.
std::uint32_t be(std::span<const std::uint8_t> a, std::size_t at, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | a[at + i];
    return v;
}

LineSettings line(int baud, Parity parity) {
    LineSettings s;
    s.baud = baud;
    s.parity = parity;
    s.stop_bits = 2;
    return s;
}

// sector_count must be set before the call. Sixteen sectors make one MB, so 1024 gives "64MB"; the
// division drops any remainder, and 14999 gives "937MB".
void one_chip_space(Identification& id, const char* hardware) {
    id.memo_lines = {hardware, "Total space:" + std::to_string(id.sector_count / 16) + "MB",
                     "ONE CHIP FLASH INSIDE", ""};
}

// Generation V and the VI test card: size U in answer bytes 13-14, four table pairs on top.
bool fifth_geometry(Identification& id, std::span<const std::uint8_t> a) {
    if (a.size() < 15) {
        id.memo_lines = {"The cartridge reported no size", ""};
        return false;
    }
    const std::uint16_t u = static_cast<std::uint16_t>(be(a, 13, 2));
    if (u <= 32) {
        // The table pairs and the reserve take the top 32 units: nothing would be left.
        id.memo_lines = {"The reported size of " + std::to_string(u) +
                             " units is impossible: at least 33 are needed",
                         ""};
        return false;
    }
    // With U = 1024 there are 992 sectors, the first table pair is 1016 and 1017, and the last is
    // 1022 and 1023. The current pair starts out as the last one. The check above keeps the
    // subtractions from wrapping.
    id.unit_count = u;
    id.sector_count = u - 32u;
    id.map_first_a = static_cast<std::uint16_t>(u - 8);
    id.map_first_b = static_cast<std::uint16_t>(u - 7);
    id.map_last_a = id.map_sector_a = static_cast<std::uint16_t>(u - 2);
    id.map_last_b = id.map_sector_b = static_cast<std::uint16_t>(u - 1);
    return true;
}

}  // namespace

bool identify_answer_complete(std::span<const std::uint8_t> a) {
    if (a.size() < 2 || a[1] != protocol::kIdentifyReply) return false;
    // The low seven bits count the bytes after the first. Requiring more than n bytes makes a[n]
    // readable: a first byte of 0x89 means n = 9 and needs at least ten bytes.
    const std::size_t n = a[0] & 0x7F;
    return n >= 9 && a.size() > n;
}

Identification identify_cartridge(std::span<const std::uint8_t> a, std::uint8_t edition) {
    Identification id;
    id.line = line(protocol::kFastBaud, Parity::None);
    if (!identify_answer_complete(a)) {
        id.fault = fault::kUnknownType;
        return id;
    }
    const std::size_t n = a[0] & 0x7F;
    if (n == 9) {
        id.generation = Generation::KDX1;
        id.line = line(protocol::kGen1Baud, Parity::None);
        id.sector_count = 128;
        id.two_chips = true;
        id.sectors_per_chip = 64;
        id.memo_lines = {"Hardware: Kadexa I", "Total space: 8MB", "TWO CHIP FLASH INSIDE", ""};
        return id;
    }
    std::uint8_t type = a[n];
    // A zero type with edition 0 is treated as 0x84, a generation III card with 256 sectors. With
    // another edition it stays zero and ends as not configured.
    if (type == 0x00 && edition == 0) type = 0x84;
    switch (type) {
        case 0x80:
        case 0x81:
            id.generation = Generation::KDX2;
            id.line = line(protocol::kFastBaud, Parity::Mark);
            id.two_chips = type == 0x81;
            id.sector_count = id.two_chips ? 256 : 128;
            id.sectors_per_chip = 128;
            id.memo_lines = {"Hardware: Kadexa II",
                             id.two_chips ? "Total space: 16MB" : "Total space: 8MB",
                             id.two_chips ? "TWO CHIP FLASH INSIDE" : "ONE CHIP FLASH INSIDE", ""};
            return id;
        case 0x82:
        case 0x83:
        case 0x84:
        case 0x85: {
            static constexpr std::uint32_t counts[] = {1024, 512, 256, 2048};
            id.generation = Generation::KDX3;
            // The table is in type order: 0x82 gives 1024 sectors and 0x85 gives 2048.
            id.sector_count = counts[type - 0x82];
            one_chip_space(id, "Hardware: Kadexa III");
            return id;
        }
        case 0x89:
        case 0x8A:
        case 0x8B: {
            const bool small = type == 0x89;
            id.generation = Generation::KDX4;
            id.sector_count = small ? 14999 : 59999;
            id.map_sector_a = small ? 15000 : 60000;
            id.map_sector_b = small ? 15001 : 60001;
            one_chip_space(id, "Hardware: Kadexa IV");
            return id;
        }
        case 0x8C:
        case 0x7F:
            // On failure the memo lines set by fifth_geometry stay in the result, so the fault
            // comes with its reason.
            if (!fifth_geometry(id, a)) break;
            if (type == 0x8C) {
                id.generation = Generation::KDX5;
                id.memo_lines = {"Hardware: Kadexa V", "ONE CHIP FLASH INSIDE", ""};
            } else {
                // In its command mode the test card is a generation-VI card of the 32-bit
                // size, whose file-system layout follows from that size as for 0x8D.
                const std::uint32_t units = be(a, 11, 4);
                if (units > kMaxUnits6) break;
                id.generation = Generation::KDX6_Pre_Command;
                id.unit_count6 = units;
                id.gen6_parameters = true;
                id.send_command_mode = true;
                id.memo_lines = {"Hardware: Kadexa VI_test", "ONE CHIP FLASH INSIDE", ""};
            }
            return id;
        case 0x8D: {
            if (a.size() < 15) break;
            const std::uint32_t units = be(a, 11, 4);
            if (units == 0 || units > kMaxUnits6) break;
            const std::uint32_t v = units + 256;
            id.generation = Generation::KDX6_Pre_Command;
            id.unit_count6 = units;
            id.gen6_parameters = true;
            // The last pair sits at the top of v but is capped to stay within 16 bits. 4096 units
            // give v = 4352 and the pair 4350 and 4351; from v = 60000 on it stays at 59998 and
            // 59999.
            id.map_last_a = id.map_sector_a = static_cast<std::uint16_t>(v < 60000 ? v - 2 : 59998);
            id.map_last_b = id.map_sector_b = static_cast<std::uint16_t>(v < 60000 ? v - 1 : 59999);
            id.memo_lines = {"Step1, USB detect on device the KDX_ID = KDX_V600",
                             "KDX_HW := KDXT600", "Hardware: Kadexa VI", ""};
            return id;
        }
        case 0x00:
            id.generation = Generation::KDX3;
            // The generation is set along with a fault here, so a known generation alone does not
            // mean success.
            id.fault = fault::kNotConfigured;
            return id;
        default:
            break;
    }
    id.fault = fault::kUnknownType;
    return id;
}

std::string hex_bytes_text(std::span<const std::uint8_t> bytes) {
    std::string s;
    for (std::uint8_t b : bytes) {
        if (!s.empty()) s += ' ';
        s += hex2(b);
    }
    return s;
}

std::string hex_bytes_compact(std::span<const std::uint8_t> bytes) {
    std::string s;
    for (std::uint8_t b : bytes) s += hex2(b);
    return s;
}

std::string kdx3_serial_display(const std::array<std::uint8_t, 4>& sn) {
    const std::string text = hex_bytes_text(sn);
    // Comparing text works as comparing numbers because both sides have the same width and, in
    // ASCII, digits sort before capital letters.
    if (text >= "00 01 51 00" && text <= "00 01 5F FF") {
        // The range check keeps sn[2] at 0x51 or above, so the subtraction cannot wrap. For 00 01
        // 52 10, p is 256 + 16 + 100 = 372, shown as "RR 00 03 72".
        const unsigned p = (sn[2] - 0x51u) * 256u + sn[3] + 100u;
        return "RR 00 " + std::string(p < 1000 ? "0" : "") + std::to_string(p / 100) + " " +
               std::string(p % 100 < 10 ? "0" : "") + std::to_string(p % 100);
    }
    // sn[1] is 0 throughout this range, so the second group reads 01: 00 00 2C 05 becomes "RR 01
    // 2C 05". Serials outside both ranges are shown as plain hex.
    if (text >= "00 00 2C 00" && text <= "00 00 2F FF")
        return "RR " + hex2(sn[1] + 1u) + " " + hex2(sn[2]) + " " + hex2(sn[3]);
    return text;
}

}  // namespace kadexa
