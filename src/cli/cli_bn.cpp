// The software-file commands of kadexa-cli: decode and encode .bn files, convert S-records,
// list bundles. They work on files alone; no cartridge is needed.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "cli/cli_files.h"
#include "core/files/bn2_bundle.h"
#include "core/files/bn_decode.h"
#include "core/files/bn_encode.h"
#include "core/catalogue/code_page.h"
#include "core/files/hex_text.h"
#include "core/files/sector.h"
#include "core/files/srecord.h"
#include "core/catalogue/utf8_check.h"

namespace kadexa::cli {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int cannot(const char* what, const std::string& path) {
    std::fprintf(stderr, "kadexa-cli: cannot %s %s\n", what, path.c_str());
    return kExitFailed;
}

int fault(const std::string& code) {
    std::printf("Fault code:%s\n", code.c_str());
    return kExitFailed;
}

bool wrong_args(const std::vector<std::string>& args, std::size_t n) {
    if (args.size() == n) return false;
    std::fprintf(stderr, "kadexa-cli: expected %zu arguments, got %zu\n", n, args.size());
    return true;
}

// Text as UTF-8: kept when it already is, else read in the system code page.
std::string as_utf8(std::string_view text, const std::string& code_page) {
    return catalogue::Isutf8str(text) ? std::string(text) : catalogue::code_page_to_utf8(text, code_page);
}

std::string json_string(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00" + files::hex_text(static_cast<unsigned char>(c), 2);
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

struct EntryText {
    std::string name, version, version_ext, description;
    unsigned type_byte;
};

// Old-layout entries keep their description in Info 1..28 and their type byte in Info 29.
EntryText entry_text(const KDX_FatData& e, const std::string& code_page) {
    const bool old_layout = e.Kind == 1;
    const std::size_t limit = old_layout ? 28 : 126;
    const char* info = reinterpret_cast<const char*>(e.Info.data());
    return {as_utf8(catalogue::fat_text(e.Name), code_page),
            as_utf8(catalogue::fat_text(e.Version), code_page),
            as_utf8(catalogue::fat_text(e.VersionExt), code_page),
            as_utf8(std::string_view(info + 1, strnlen(info + 1, limit)), code_page),
            e.Info[old_layout ? 29 : 127]};
}

// How large an image a command may build. A few bytes of a file can announce gigabytes, so
// the default is the smallest card the program loads for; --max-sectors N raises it.
std::optional<std::uint32_t> take_max_sectors(std::vector<std::string>& args) {
    std::string error;
    const auto text = take_option(args, "--max-sectors", error);
    std::uint32_t n = files::kLoadMinSectors;
    if (text) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(text->c_str(), &end, 10);
        if (text->empty() || *end != '\0' || v == 0 || v > 65536) {
            error = "--max-sectors takes a number from 1 to 65536";
        } else {
            n = static_cast<std::uint32_t>(v);
        }
    }
    if (!error.empty()) {
        std::fprintf(stderr, "kadexa-cli: %s\n", error.c_str());
        return std::nullopt;
    }
    return n;
}

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    std::string s;
    for (const std::uint8_t b : bytes) s += files::hex_text(b, 2);
    return s;
}

int bn_decode(const Options& options, std::vector<std::string>& args) {
    const bool json = take_flag(args, "--json");
    const auto max_sectors = take_max_sectors(args);
    if (!max_sectors || wrong_args(args, 2)) return kExitUsage;
    const auto file = read_file(args[0]);
    if (!file) return cannot("read", args[0]);
    const std::string code_page =
        catalogue::default_system_code_page(static_cast<std::uint8_t>(options.language));
    const auto r = files::decode_bn(
        *file, {.max_image_bytes = std::uint64_t{*max_sectors} * files::kSectorSize,
                .code_page = code_page});
    if (!r.ok()) return fault(r.fault());
    if (!write_file(args[1], r->image)) return cannot("write", args[1]);

    const std::string id = hex_bytes(r->software_id);
    const std::string check = files::hex_text(r->check_value, 4);
    if (json) {
        std::printf(
            "{\"software_id\": \"%s\", \"check_value\": \"%s\", \"image_bytes\": %zu, \"entries\": "
            "[",
            id.c_str(), check.c_str(), r->image.size());
        const char* sep = "";
        for (const KDX_FatData& e : r->catalogue.entries) {
            const EntryText t = entry_text(e, code_page);
            std::printf(
                "%s{\"kind\": %u, \"attribute\": %u, \"name\": %s, \"version\": %s, "
                "\"version_ext\": %s, "
                "\"start\": %u, \"sectors\": %u, \"description\": %s, \"type_byte\": %u}",
                sep, unsigned{e.Kind}, unsigned{e.Attribute}, json_string(t.name).c_str(),
                json_string(t.version).c_str(), json_string(t.version_ext).c_str(), e.Start,
                e.Sectors, json_string(t.description).c_str(), t.type_byte);
            sep = ", ";
        }
        std::printf("]}\n");
        return kExitOk;
    }
    std::printf("Software ID: %s\nCheck value: %s\nImage: %zu bytes (%zu sectors)\nEntries: %zu\n",
                id.c_str(), check.c_str(), r->image.size(), r->image.size() / files::kSectorSize,
                r->catalogue.entries.size());
    for (const KDX_FatData& e : r->catalogue.entries) {
        const EntryText t = entry_text(e, code_page);
        std::printf("  kind %u  attribute %02X  %s %s %s  start %u  sectors %u  type %02X  %s\n",
                    unsigned{e.Kind}, unsigned{e.Attribute}, t.name.c_str(), t.version.c_str(),
                    t.version_ext.c_str(), e.Start, e.Sectors, t.type_byte, t.description.c_str());
    }
    return kExitOk;
}

std::optional<std::array<std::uint8_t, 8>> parse_id(const std::string& text) {
    if (text.size() != 16) return std::nullopt;
    std::array<std::uint8_t, 8> id{};
    for (std::size_t i = 0; i < 16; ++i) {
        const int d = files::hex_digit_value(text[i]);
        if (d < 0) return std::nullopt;
        id[i / 2] = static_cast<std::uint8_t>(id[i / 2] << 4 | d);
    }
    return id;
}

int bn_encode(const Options&, std::vector<std::string>& args) {
    std::string error;
    const auto id_text = take_option(args, "--id", error);
    std::array<std::uint8_t, 8> id{};
    if (id_text) {
        const auto parsed = parse_id(*id_text);
        if (!parsed) error = "--id takes 16 hexadecimal digits";
        if (parsed) id = *parsed;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "kadexa-cli: %s\n", error.c_str());
        return kExitUsage;
    }
    if (wrong_args(args, 2)) return kExitUsage;
    const auto image = read_file(args[0]);
    if (!image) return cannot("read", args[0]);
    const auto bn = files::encode_bn(*image, id, files::make_random_source());
    if (!bn.ok()) return fault(bn.fault());
    if (!write_file(args[1], bn.value())) return cannot("write", args[1]);
    std::printf("%zu sectors, %zu bytes written\n", image->size() / files::kSectorSize, bn->size());
    return kExitOk;
}

int run_bn(const Options& options, std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "kadexa-cli: bn needs decode or encode\n");
        return kExitUsage;
    }
    const std::string what = args.front();
    args.erase(args.begin());
    if (what == "decode") return bn_decode(options, args);
    if (what == "encode") return bn_encode(options, args);
    std::fprintf(stderr, "kadexa-cli: bn needs decode or encode, not %s\n", what.c_str());
    return kExitUsage;
}

int run_srec(const Options&, std::vector<std::string>& args) {
    const auto max_sectors = take_max_sectors(args);
    if (!max_sectors || wrong_args(args, 2)) return kExitUsage;
    const auto file = read_file(args[0]);
    if (!file) return cannot("read", args[0]);
    const auto r = files::read_srecord({reinterpret_cast<const char*>(file->data()), file->size()},
                                       {.max_sectors = *max_sectors});
    if (!r.ok()) return fault(r.fault());
    if (!write_file(args[1], r->image)) return cannot("write", args[1]);
    std::printf("Sectors: %u\nCheck value: %s\n", r->sector_count,
                files::hex_text(r->check_value, 4).c_str());
    return kExitOk;
}

int run_bn2(const Options&, std::vector<std::string>& args) {
    const bool json = take_flag(args, "--json");
    if (wrong_args(args, 1)) return kExitUsage;
    const auto file = read_file(args[0]);
    if (!file) return cannot("read", args[0]);
    const auto r = files::parse_bn2(*file, args[0]);
    if (!r.ok()) {
        std::fprintf(stderr, "kadexa-cli: %s: %s\n", args[0].c_str(),
                     r.fault() == files::kBn2NotABundle ? "not a BN2 bundle of version 4"
                                                        : "an entry runs past the end of the file");
        return kExitFailed;
    }
    const std::string id = hex_bytes(r->identification);
    if (json) {
        std::printf("{\"identification\": \"%s\", \"entries\": [", id.c_str());
        const char* sep = "";
        for (const BN2DATA& e : r->entries) {
            std::printf(
                "%s{\"name\": %s, \"directory\": %s, \"data_offset\": %u, \"length\": %u, "
                "\"units\": %llu}",
                sep, json_string(e.EntryName).c_str(), json_string(e.EntryDir).c_str(), e.DataPos,
                e.DataLength, static_cast<unsigned long long>(files::sectors_for(e.DataLength)));
            sep = ", ";
        }
        std::printf("]}\n");
        return kExitOk;
    }
    std::printf("Identification: %s\nEntries: %zu\n", id.c_str(), r->entries.size());
    for (const BN2DATA& e : r->entries) {
        std::string name = e.EntryName;
        for (char& c : name) {
            if (c == '\n') c = '|';
        }
        std::printf("  %s  dir \"%s\"  offset %u  length %u  units %llu\n", name.c_str(),
                    e.EntryDir.c_str(), e.DataPos, e.DataLength,
                    static_cast<unsigned long long>(files::sectors_for(e.DataLength)));
    }
    return kExitOk;
}

constexpr Command kCommands[] = {
    {"bn",
     "decode FILE.bn OUT.bin [--json] [--max-sectors N] | encode IMAGE.bin OUT.bn [--id HEX16]",
     "decode a .bn file to its image and catalogue, or encode an image as a .bn file", run_bn},
    {"srec", "FILE.hx OUT.bin [--max-sectors N]",
     "convert an S-record file to an image of whole sectors", run_srec},
    {"bn2", "FILE.bn2 [--json]", "list the entries of a BN2 bundle", run_bn2},
};

}  // namespace

std::span<const Command> files_commands() {
    return kCommands;
}

}  // namespace kadexa::cli
