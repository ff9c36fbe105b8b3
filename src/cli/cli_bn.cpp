// The software-file commands of kadexa-cli: decode and encode .bn files, convert S-records,
// list bundles. They work on files alone; no cartridge is needed.
#include <CLI/CLI.hpp>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_files.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/app/atomic_file.h"
#include "core/app/hex_text.h"
#include "core/app/input_file.h"
#include "core/catalogue/code_page.h"
#include "core/catalogue/utf8_check.h"
#include "core/files/bn2_bundle.h"
#include "core/files/bn_decode.h"
#include "core/files/bn_file_codec.h"
#include "core/files/sector.h"
#include "core/files/srecord.h"

namespace kadexa::cli {

namespace {

using Bytes = std::vector<std::uint8_t>;

int fault(const std::string& code) {
    std::printf(tr("Fault code:%s\n"), code.c_str());
    return kExitFailed;
}

// Says why a command's input was refused and sets rc to the exit code; false when it was
// not. A start the format rules out is its framing fault.
bool refused(const files::BoundedRead& r, const std::string& path, const std::string& too_large,
             int& rc) {
    rc = kExitFailed;
    switch (r.status) {
        case files::BoundedRead::Status::Ok:
            return false;
        case files::BoundedRead::Status::Unreadable:
            std::fprintf(stderr, tr("kadexa-cli: cannot read %s: %s\n"), path.c_str(),
                         r.reason.c_str());
            break;
        case files::BoundedRead::Status::WrongStart:
            std::printf(tr("Fault code:%s\n"), std::string(fault::kBnFraming).c_str());
            break;
        case files::BoundedRead::Status::TooLarge:
            std::fprintf(stderr, "kadexa-cli: %s: %s\n", path.c_str(), too_large.c_str());
            break;
    }
    return true;
}

// The input of a command, read within limits; nullopt after saying why not (rc then holds
// the exit code).
std::optional<Bytes> read_input(const std::string& path, const files::ReadLimits& limits,
                                const std::string& too_large, int& rc) {
    files::BoundedRead r = files::read_bounded(path, limits);
    if (refused(r, path, too_large, rc)) return std::nullopt;
    return std::move(r.bytes);
}

// The size of an input the command streams, checked as read_input checks it; nullopt after
// saying why not.
std::optional<std::uint64_t> check_input(files::InputFile& in, const std::string& path,
                                         const files::ReadLimits& limits,
                                         const std::string& too_large, int& rc) {
    std::uint64_t size = 0;
    if (refused(files::check_bounded(in, limits, size), path, too_large, rc)) return std::nullopt;
    return size;
}

// The exit code of a streamed run that did not write its output, after saying why; kExitOk
// when it did.
int streamed_exit(const files::BnFileResult& r, const std::string& in, const std::string& out) {
    if (!r.read_error.empty()) {
        std::fprintf(stderr, tr("kadexa-cli: cannot read %s: %s\n"), in.c_str(),
                     r.read_error.c_str());
        return kExitFailed;
    }
    if (!r.fault.empty()) return fault(r.fault);
    if (r.stopped) {
        std::fprintf(stderr, tr("kadexa-cli: interrupted; %s not written\n"), out.c_str());
        return interrupted_exit();
    }
    if (!r.write_error.empty()) {
        std::fprintf(stderr, tr("kadexa-cli: cannot write %s: %s\n"), out.c_str(),
                     r.write_error.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

// Handed to the .bn codecs as their stop check; a run they break off comes back with stopped set.
bool interrupted() {
    return interrupt_signal() != 0;
}

// kind brings its own article: "a .bn" and 16 give "larger than a .bn file of 16 sectors can be".
std::string larger_than(const char* kind, std::uint32_t max_sectors) {
    return std::string("larger than ") + kind + " file of " + std::to_string(max_sectors) +
           " sectors can be (--max-sectors N allows more)";
}

// Outputs that are one of the inputs are refused: the input would be lost.
bool output_is_input(const std::string& input, const std::string& output) {
    if (!same_file(input, output)) return false;
    std::fprintf(stderr, tr("kadexa-cli: cannot write %s: it is the input file\n"), output.c_str());
    return true;
}

// Writes the whole output, unless a signal asked to stop first; the exit code of a failure,
// or kExitOk.
int write_output(const std::string& path, const Bytes& bytes) {
    if (interrupt_signal() != 0) {
        std::fprintf(stderr, tr("kadexa-cli: interrupted; %s not written\n"), path.c_str());
        return interrupted_exit();
    }
    const std::string error = write_file_atomically(path, bytes);
    if (error.empty()) return kExitOk;
    std::fprintf(stderr, tr("kadexa-cli: cannot write %s: %s\n"), path.c_str(), error.c_str());
    return kExitFailed;
}

// Text as UTF-8: kept when it already is, else read in the system code page.
std::string as_utf8(std::string_view text, const std::string& code_page) {
    // Bytes that are valid both as UTF-8 and in the code page are taken as UTF-8.
    return catalogue::Isutf8str(text) ? std::string(text)
                                      : catalogue::code_page_to_utf8(text, code_page);
}

// Returns the text with its surrounding quotes, ready to stand as a JSON value. Bytes from 0x80 up
// pass through unchanged, so the result is UTF-8 only if the input is.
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

// A catalogue entry made ready to print: the strings are UTF-8, and the type byte is widened to
// unsigned to suit printf.
struct EntryText {
    std::string name, version, version_ext, description;
    unsigned type_byte;
};

// Old-layout entries keep their description in Info 1..28 and their type byte in Info 29.
EntryText entry_text(const KDX_FatData& e, const std::string& code_page) {
    const bool old_layout = e.Kind == 1;
    // The type byte follows straight after the description, at 29 or 127, so the limit must stop
    // just short of it. A description that fills its field has no terminating zero, which is why
    // strnlen is used with this limit.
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
void add_max_sectors(CLI::App& command, std::uint32_t& max_sectors) {
    // The option keeps a reference to max_sectors and writes to it during parsing, so the caller
    // must pass a variable that lives that long, such as a field of the shared FileArgs.
    max_sectors = files::kLoadMinSectors;
    command
        .add_option("--max-sectors", max_sectors,
                    "the largest image to build, in sectors (default " +
                        std::to_string(files::kLoadMinSectors) + ")")
        ->type_name("N")
        ->check(CLI::Range(1, 65536));
}

// One shape serves all the commands here, each using a part of it: id is for encode alone,
// max_sectors for decode and srec, json for decode and bn2, and bn2 has no out.
struct FileArgs {
    std::string in, out;
    bool json = false;
    std::uint32_t max_sectors = files::kLoadMinSectors;
    std::string id;
};

// Two digits a byte with no separator, so an ID of eight bytes gives 16 digits, the length
// parse_id asks for.
std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    std::string s;
    for (const std::uint8_t b : bytes) s += files::hex_text(b, 2);
    return s;
}

int bn_decode(const Options& options, const FileArgs& a) {
    const bool json = a.json;
    const std::uint32_t max_sectors = a.max_sectors;
    const std::vector<std::string> args{a.in, a.out};
    if (output_is_input(args[0], args[1])) return kExitFailed;
    const std::uint64_t max_image = std::uint64_t{max_sectors} * files::kSectorSize;
    int rc = kExitOk;
    files::InputFile in(args[0]);
    const auto size = check_input(
        in, args[0],
        {.max_bytes = files::bn_max_file_bytes(max_image), .head_ok = files::bn_head_plausible},
        larger_than("a .bn", max_sectors), rc);
    if (!size) return rc;
    const std::string code_page = catalogue::default_system_code_page(run_language(options));
    const auto r = files::decode_bn_file(
        in, *size, args[1], {.max_image_bytes = max_image, .code_page = code_page}, interrupted);
    if (const int done = streamed_exit(r, args[0], args[1]); done != kExitOk) return done;

    const std::string id = hex_bytes(r.software_id);
    const std::string check = files::hex_text(r.check_value, 4);
    if (json) {
        std::printf(
            "{\"software_id\": \"%s\", \"check_value\": \"%s\", \"image_bytes\": %zu, \"entries\": "
            "[",
            id.c_str(), check.c_str(), static_cast<std::size_t>(r.image_bytes));
        const char* sep = "";
        for (const KDX_FatData& e : r.catalogue.entries) {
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
    std::printf(
        tr("Software ID: %s\nCheck value: %s\nImage: %zu bytes (%zu sectors)\nEntries: %zu\n"),
        id.c_str(), check.c_str(), static_cast<std::size_t>(r.image_bytes),
        static_cast<std::size_t>(r.image_bytes / files::kSectorSize), r.catalogue.entries.size());
    for (const KDX_FatData& e : r.catalogue.entries) {
        const EntryText t = entry_text(e, code_page);
        std::printf(
            tr("  kind %u  attribute %02X  %s %s %s  start %u  sectors %u  type %02X  %s\n"),
            unsigned{e.Kind}, unsigned{e.Attribute}, t.name.c_str(), t.version.c_str(),
            t.version_ext.c_str(), e.Start, e.Sectors, t.type_byte, t.description.c_str());
    }
    return kExitOk;
}

// Takes exactly 16 hexadecimal digits and gives nullopt for anything else, so it serves both as
// the check of --id and as its conversion.
std::optional<std::array<std::uint8_t, 8>> parse_id(const std::string& text) {
    if (text.size() != 16) return std::nullopt;
    std::array<std::uint8_t, 8> id{};
    for (std::size_t i = 0; i < 16; ++i) {
        const int d = files::hex_digit_value(text[i]);
        if (d < 0) return std::nullopt;
        // The high digit comes first: for "1F" the byte is 0x01 after the first digit, then 0x01
        // << 4 | 0x0F = 0x1F after the second.
        id[i / 2] = static_cast<std::uint8_t>(id[i / 2] << 4 | d);
    }
    return id;
}

int bn_encode(const FileArgs& a) {
    // An empty --id is refused by its check; without one the ID is zero.
    const std::array<std::uint8_t, 8> id = parse_id(a.id).value_or(std::array<std::uint8_t, 8>{});
    const std::vector<std::string> args{a.in, a.out};
    if (output_is_input(args[0], args[1])) return kExitFailed;
    int rc = kExitOk;
    files::InputFile in(args[0]);
    const auto size = check_input(in, args[0], {.max_bytes = files::kBnMaxImageBytes},
                                  "larger than a .bn file can hold", rc);
    if (!size) return rc;
    const auto r =
        files::encode_bn_file(in, *size, args[1], id, files::make_random_source(), interrupted);
    if (const int done = streamed_exit(r, args[0], args[1]); done != kExitOk) return done;
    std::printf(tr("%zu sectors, %zu bytes written\n"),
                static_cast<std::size_t>(r.image_bytes / files::kSectorSize),
                static_cast<std::size_t>(r.file_bytes));
    return kExitOk;
}

int run_srec(const FileArgs& a) {
    const std::uint32_t max_sectors = a.max_sectors;
    const std::vector<std::string> args{a.in, a.out};
    if (output_is_input(args[0], args[1])) return kExitFailed;
    int rc = kExitOk;
    const auto file = read_input(args[0], {.max_bytes = files::srec_max_text_bytes(max_sectors)},
                                 larger_than("an S-record", max_sectors), rc);
    if (!file) return rc;
    const auto r = files::read_srecord({reinterpret_cast<const char*>(file->data()), file->size()},
                                       {.max_sectors = max_sectors});
    if (!r.ok()) return fault(r.fault());
    if (const int written = write_output(args[1], r->image); written != kExitOk) return written;
    std::printf(tr("Sectors: %u\nCheck value: %s\n"), r->sector_count,
                files::hex_text(r->check_value, 4).c_str());
    return kExitOk;
}

int run_bn2(const FileArgs& a) {
    if (a.in.empty()) {
        std::fprintf(
            stderr,
            tr("kadexa-cli: bn2 takes FILE.bn2\nUsage: kadexa-cli bn2 FILE.bn2 [--json]\n"));
        return kExitUsage;
    }
    const bool json = a.json;
    const std::vector<std::string> args{a.in};
    // Read in place: the header and the entries, never the data they point at.
    files::InputFile in(args[0]);
    const files::ByteReader read = [&in](std::uint64_t offset, std::span<std::uint8_t> out) {
        return in.read_at(offset, out);
    };
    const auto r = files::parse_bn2(read, in.ok() ? in.size() : 0, args[0]);
    if (!in.ok()) {
        std::fprintf(stderr, tr("kadexa-cli: cannot read %s: %s\n"), args[0].c_str(),
                     in.error().c_str());
        return kExitFailed;
    }
    if (!r.ok()) {
        std::fprintf(stderr, "kadexa-cli: %s: %s\n", args[0].c_str(),
                     r.fault() == files::kBn2NotABundle ? "not a BN2 bundle of version 4"
                                                        : "an entry runs past the end of the file");
        return kExitFailed;
    }
    // The window refuses a bundle without entries as it loads it; so does the listing.
    if (r->entries.empty()) {
        std::fprintf(stderr, tr("kadexa-cli: %s: BN2 file error!!! (the bundle has no entries)\n"),
                     args[0].c_str());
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
    std::printf(tr("Identification: %s\nEntries: %zu\n"), id.c_str(), r->entries.size());
    for (const BN2DATA& e : r->entries) {
        std::string name = e.EntryName;
        for (char& c : name) {
            if (c == '\n') c = '|';
        }
        std::printf(tr("  %s  dir \"%s\"  offset %u  length %u  units %llu\n"), name.c_str(),
                    e.EntryDir.c_str(), e.DataPos, e.DataLength,
                    static_cast<unsigned long long>(files::sectors_for(e.DataLength)));
    }
    return kExitOk;
}

}  // namespace

void add_files_commands(CommandSet& set) {
    const Options& options = set.options();
    CLI::App& bn = set.add(
        "bn", "decode a .bn file to its image and catalogue, or encode an image as a .bn file", [] {
            std::fprintf(stderr, tr("kadexa-cli: bn needs decode or encode\n"));
            return int{kExitUsage};
        });
    auto decode = std::make_shared<FileArgs>();
    CLI::App& d = set.add(bn, "decode", "decode FILE.bn into OUT.bin and print its catalogue",
                          [&options, decode] { return bn_decode(options, *decode); });
    d.add_option("FILE.bn", decode->in, "the .bn file")->required();
    d.add_option("OUT.bin", decode->out, "the image written")->required();
    d.add_flag("--json", decode->json, "print the catalogue as JSON");
    add_max_sectors(d, decode->max_sectors);
    auto encode = std::make_shared<FileArgs>();
    CLI::App& e = set.add(bn, "encode", "encode IMAGE.bin as OUT.bn",
                          [encode] { return bn_encode(*encode); });
    e.add_option("IMAGE.bin", encode->in, "the image, whole sectors")->required();
    e.add_option("OUT.bn", encode->out, "the .bn file written")->required();
    e.add_option("--id", encode->id, "the software ID, 16 hexadecimal digits")
        ->type_name("HEX16")
        ->check(CLI::Validator(
            [](const std::string& text) {
                return parse_id(text) ? "" : "takes 16 hexadecimal digits";
            },
            ""));

    auto srec = std::make_shared<FileArgs>();
    CLI::App& s = set.add("srec", "convert an S-record file to an image of whole sectors",
                          [srec] { return run_srec(*srec); });
    s.add_option("FILE.hx", srec->in, "the S-record file")->required();
    s.add_option("OUT.bin", srec->out, "the image written")->required();
    add_max_sectors(s, srec->max_sectors);

    auto bn2 = std::make_shared<FileArgs>();
    CLI::App& b =
        set.add("bn2", "list the entries of a BN2 bundle (or install one onto a Kadexa VI card)",
                [bn2] { return run_bn2(*bn2); });
    // Not required of the parser: "bn2 install" takes its own file.
    b.add_option("FILE.bn2", bn2->in, "the bundle");
    b.add_flag("--json", bn2->json, "print the entries as JSON");
}

}  // namespace kadexa::cli
