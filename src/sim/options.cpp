/*
 * Turns the program's arguments into a card configuration plus server settings, and writes the
 * help text. parse_options splits an argument into name and value, finds the name's setter in one
 * table and lets it parse the value and store it in the options being built. Setters share a
 * contract: an empty string means stored, anything else is a phrase that reads on after the
 * option's name. The first error ends the parse, and the configuration as a whole is checked only
 * after the last argument. The help text lists the card times from the same table that --card-time
 * searches.
 */
#include "sim/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace kadexa::sim {

namespace {

// Decimal digits only: from_chars takes no blank, no plus sign and, for an unsigned type, no
// minus, so " 7", "+7" and "-1" give nothing. max itself is still accepted.
std::optional<std::uint64_t> parse_count(const std::string& text, std::uint64_t max) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // ptr != end refuses trailing text: "12k" parses as 12 but stops at the k. A number too big
    // for 64 bits shows up in ec.
    if (text.empty() || ec != std::errc() || ptr != end || value > max) return std::nullopt;
    return value;
}

std::optional<std::uint8_t> parse_hex_byte(std::string text) {
    // Needs more than two characters, so a bare "0x" keeps its prefix and fails below, where
    // parsing stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = text.substr(2);
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    // At most two digits means at most 0xFF, so the cast below loses nothing. "0x82" gives 130,
    // "0x082" is refused.
    if (text.empty() || text.size() > 2 || ec != std::errc() || ptr != end) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// "00 01 2C 5A" or "00012C5A".
std::optional<std::array<std::uint8_t, 4>> parse_four_bytes(const std::string& text) {
    std::string digits;
    for (char c : text) {
        // Blanks are dropped wherever they stand, so only the count of digits matters, not their
        // grouping. A tab is not a blank here and is refused.
        if (c == ' ') continue;
        // The cast matters: isxdigit is undefined for a negative char, which a non-ASCII byte can
        // be.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        digits += c;
    }
    if (digits.size() != 8) return std::nullopt;
    std::array<std::uint8_t, 4> bytes{};
    // The result can be dereferenced unchecked because each pair is two hexadecimal digits by now.
    // "00012C5A" gives 00, 01, 2C, 5A in that order.
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = *parse_hex_byte(digits.substr(2 * i, 2));
    return bytes;
}

// Milliseconds in, whole microseconds out, rounded to the nearest: "0.5" gives 500. It serves
// --latency and --card-time alike, so both share its range of 0 to 60000 ms.
std::optional<std::uint32_t> parse_latency_us(const std::string& text) {
    std::size_t used = 0;
    double ms = 0;
    try {
        // stod throws on text without a number, the empty string included, and on a number out of
        // double's range; both end as no value.
        ms = std::stod(text, &used);
    } catch (...) {
        return std::nullopt;
    }
    // Written as !(ms >= 0) so that NaN, which stod accepts, is refused along with negatives. used
    // catches a trailing unit as in "5ms". The upper limit keeps the result at 60,000,000, well
    // inside 32 bits.
    if (used != text.size() || !(ms >= 0) || ms > 60000) return std::nullopt;
    return static_cast<std::uint32_t>(std::lround(ms * 1000));
}

// The shortest exact form in milliseconds: 36000000 gives "36000", 1500 gives "1.5".
std::string format_ms(Micros us) {
    std::string text = std::to_string(us / kMs);
    if (us % kMs != 0) {
        // Adding 1000 and cutting the first digit keeps leading zeros: 50 us becomes "1050", then
        // "050", then "05" once trailing zeros go. The remainder is not zero, so the loop below
        // meets another digit before the string runs out.
        std::string frac = std::to_string(1000 + us % kMs).substr(1);
        while (frac.back() == '0') frac.pop_back();
        text += "." + frac;
    }
    return text;
}

// NAME=MS: one figure of the card's timing.
std::string set_card_time(ServerOptions& o, const std::string& v) {
    const auto eq = v.find('=');
    // Without a '=' eq is npos and the name is the whole text, so a known name alone gets the
    // NAME=MS message and an unknown one the other message.
    const std::string name = v.substr(0, eq);
    for (const CardTimingField& f : kCardTimingFields) {
        if (f.name != name) continue;
        const auto us = eq == std::string::npos ? std::nullopt : parse_latency_us(v.substr(eq + 1));
        if (!us) return "needs NAME=MS with milliseconds such as 1000 or 0.5";
        // The table holds a pointer to member, so a new card time needs only a new table row and
        // no code here. "pull=0.5" stores 500 in pull_fetch.
        o.card.timing.*f.field = *us;
        return {};
    }
    return "names no card time (kadexa-sim --help lists them)";
}

using Setter = std::function<std::string(ServerOptions&, const std::string&)>;

// Makes the setter for one fault counter; the pointer to member is captured by value, so the
// setter can outlive this call. Zero is refused because these counts start at 1.
Setter count_into(std::uint64_t Faults::*field) {
    return [field](ServerOptions& o, const std::string& v) -> std::string {
        auto n = parse_count(v, UINT64_MAX);
        if (!n || *n == 0) return "needs a count of at least 1";
        o.card.faults.*field = *n;
        return {};
    };
}

// Both self-test options write the same two fields, so the later one wins: "--qc-fail 3
// --qc-fail-write 5" leaves sector 5, failing in the write. Unlike the counts, sector 0 is
// accepted.
Setter qc_fail(bool in_write) {
    return [in_write](ServerOptions& o, const std::string& v) -> std::string {
        auto n = parse_count(v, UINT32_MAX);
        if (!n) return "needs a sector number";
        o.card.faults.qc_fail_sector = static_cast<std::uint32_t>(*n);
        o.card.faults.qc_fail_in_write = in_write;
        return {};
    };
}

// Options that take a value, keyed with their dashes; the flags and --help are handled in
// parse_options. The map is built on the first call and then shared. A new entry also needs its
// lines in usage_text.
const std::map<std::string, Setter>& valued_options() {
    static const std::map<std::string, Setter> options = {
        {"--gen",
         [](ServerOptions& o, const std::string& v) -> std::string {
             auto n = parse_count(v, 6);
             if (!n || *n < 1) return "needs a generation from 1 to 6";
             o.card.generation = static_cast<int>(*n);
             return {};
         }},
        {"--type",
         [](ServerOptions& o, const std::string& v) -> std::string {
             auto b = parse_hex_byte(v);
             if (!b) return "needs a hexadecimal byte such as 0x82";
             o.card.type = *b;
             return {};
         }},
        {"--aux",
         [](ServerOptions& o, const std::string& v) -> std::string {
             auto b = parse_four_bytes(v);
             if (!b) return "needs four hexadecimal bytes such as \"00 00 00 01\"";
             o.card.aux = *b;
             return {};
         }},
        {"--serial",
         [](ServerOptions& o, const std::string& v) -> std::string {
             auto b = parse_four_bytes(v);
             if (!b) return "needs four hexadecimal bytes such as \"00 01 2C 5A\"";
             o.card.serial = *b;
             return {};
         }},
        {"--units",
         [](ServerOptions& o, const std::string& v) -> std::string {
             auto n = parse_count(v, UINT32_MAX);
             if (!n) return "needs a number of 64 KB units";
             o.card.units = static_cast<std::uint32_t>(*n);
             return {};
         }},
        {"--image",
         [](ServerOptions& o, const std::string& v) -> std::string {
             // An empty name would mean "no image" in ServerOptions, so "--image=" is refused
             // rather than quietly ignored. --link does the same.
             if (v.empty()) return "needs a file name";
             o.image = v;
             return {};
         }},
        {"--link",
         [](ServerOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "needs a path";
             o.link = v;
             return {};
         }},
        {"--rate",
         [](ServerOptions& o, const std::string& v) -> std::string {
             auto n = parse_count(v, UINT32_MAX);
             // Zero is a valid rate here, so only text that is no number, or one beyond 32 bits,
             // is refused.
             if (!n) return "needs bytes per second (0: no pacing)";
             o.card.link.bytes_per_second = static_cast<std::uint32_t>(*n);
             return {};
         }},
        {"--latency",
         [](ServerOptions& o, const std::string& v) -> std::string {
             auto us = parse_latency_us(v);
             if (!us) return "needs milliseconds, such as 1 or 0.5";
             o.card.link.latency_us = *us;
             return {};
         }},
        {"--packet-size",
         [](ServerOptions& o, const std::string& v) -> std::string {
             auto n = parse_count(v, 65536);
             if (!n || *n == 0) return "needs 1 to 65536 bytes";
             o.card.link.chunk_bytes = static_cast<std::uint32_t>(*n);
             return {};
         }},
        {"--card-time", set_card_time},
        {"--drop", count_into(&Faults::drop_unit)},
        {"--bad-checksum", count_into(&Faults::bad_checksum)},
        {"--bad-sum", count_into(&Faults::bad_sums)},
        {"--corrupt-block", count_into(&Faults::corrupt_block)},
        {"--unplug-after", count_into(&Faults::unplug_after)},
        {"--qc-fail", qc_fail(false)},
        {"--qc-fail-write", qc_fail(true)},
    };
    return options;
}

}  // namespace

// On an error the returned options hold whatever was set before it, so the caller has to look at
// error first.
ParsedOptions parse_options(std::span<const std::string> args) {
    ParsedOptions parsed;
    ServerOptions& o = parsed.options;
    // Help is looked for before anything is parsed, so "--gen 99 --help" shows the help instead of
    // an error. The other options then keep their defaults.
    for (const auto& arg : args) o.help = o.help || arg == "--help" || arg == "-h";
    if (o.help) return parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only names starting with "--" are split, and at the first '=': "--card-time=pull=0.5"
        // gives the value "pull=0.5". Other arguments stay whole, so the error quotes them in
        // full.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--fast-erase" || name == "--verbose") {
            if (value) return {o, name + " takes no value"};
            (name == "--fast-erase" ? o.card.faults.fast_erase : o.card.verbose) = true;
            continue;
        }
        const auto& options = valued_options();
        const auto it = options.find(name);
        if (it == options.end()) return {o, "unknown option " + name};
        // An empty value as in "--gen=" counts as present and goes to the setter; only a missing
        // one takes the next argument, whatever that looks like.
        if (!value) {
            if (i + 1 >= args.size()) return {o, name + " needs a value"};
            value = args[++i];
        }
        // A refusal reads, for example: --gen needs a generation from 1 to 6 (got "9").
        if (std::string why = it->second(o, *value); !why.empty())
            return {o, name + " " + why + " (got \"" + *value + "\")"};
    }
    // Has to wait until the loop is done: options come in any order, so --units may be read before
    // the --gen it belongs to.
    if (std::string why = check_config(o.card); !why.empty()) return {o, why};
    return parsed;
}

std::string card_timing_text() {
    std::string text =
        "The card's own times (this simulator's choice, not the card maker's; the host\n"
        "expects only the standard chip-erase times of generations I and II):\n"
        "  --card-time NAME=MS  set one of them, in milliseconds; repeatable\n";
    // A fresh object, so the help shows the built-in times even if the command line changed some.
    const CardTiming defaults;
    for (const CardTimingField& f : kCardTimingFields) {
        std::string line = "    " + std::string(f.name);
        // Pads the name to a fixed column, but resize also cuts: a name over 22 characters would
        // lose its end. The longest now, chip-erase-3-sector, has 19.
        line.resize(26, ' ');
        line += format_ms(defaults.*f.field) + " ms";
        line.resize(39, ' ');
        text += line + std::string(f.what) + "\n";
    }
    return text + "\n";
}

// Two raw strings around the generated timing list; blanks and line breaks inside them are printed
// as typed. The defaults named in them are plain text and have to be changed by hand when the
// configuration's defaults change.
std::string usage_text() {
    return R"(Usage: kadexa-sim [options]

Simulates a Kadexa cartridge on a new pseudo-terminal. The first line on standard
output is the terminal's path (for example /dev/pts/7); open that as the serial port.
Serves until SIGTERM or Ctrl-C. Messages (refused bytes, faults, erases) go to stderr.

The card:
  --gen N            generation 1 to 6 (I to VI); default 2
  --type 0xNN        type byte of the identify answer; default the generation's first:
                     II 0x80 (0x81: 16 MB, two chips), III 0x82 (0x83, 0x84, 0x85),
                     IV 0x89 (0x8A, 0x8B), V 0x8C, VI 0x8D (0x7F: test unit);
                     0x00 plays an unconfigured card, other values an unknown type.
                     Generation I answers without a type byte.
  --aux "00 00 00 01"     aux number in the identify answer
  --serial "00 01 2C 5A"  serial number in the identify answer
  --units N          size of a generation V (default 8000) or VI (default 32768) card
                     in 64 KB units
  --image FILE       keep the flash in FILE so that it survives a restart, like a real
                     card between pluggings; only written blocks take space
  --link PATH        also make PATH a symlink to the terminal (removed at exit); a live
                     link of another simulator is never replaced

The link (defaults close to a USB full-speed link):
  --rate N           bytes per second each way; 0: no pacing (default 1000000)
  --latency MS       delay before every answer in milliseconds (default 1)
  --packet-size N    long answers arrive in pieces of N bytes (default 64)

Faults (counts start at 1; each fires once):
  --drop N           the Nth command or data packet is lost: not executed, no answer
  --bad-checksum N   the Nth answer frame carries a wrong checksum
  --bad-sum N        the Nth (sum, xor) answer of generations I and II is wrong
  --corrupt-block N  one byte of the Nth bulk block (64 KB read or 4096-byte pull) flips
  --unplug-after N   the card vanishes after its Nth command or packet: the terminal
                     closes and the link is removed; the program waits to be stopped
  --fast-erase       a chip erase of generations I and II ends before the standard time
  --qc-fail K        the self-test fails at sector K while verifying it
  --qc-fail-write K  the self-test fails at sector K while writing it

)" + card_timing_text() +
           R"(Other:
  --verbose          log every command the card handles
  --help             show this text

The host must identify the card with the byte 0x80 at 9600 baud, mark parity, 1 stop
bit, then talk at the generation's settings: 115200 baud, no parity, 2 stop bits for
generation I; 230400 baud, mark parity, 2 stop bits for generation II; 230400 baud,
no parity, 2 stop bits for the others. Bytes sent at other settings are not answered,
and the reason is logged.

Example:
  kadexa-sim --gen 3 --type 0x85 --image kdx3.img --link /tmp/kadexa-card
)";
}

}  // namespace kadexa::sim
