// kadexa-cli verify: every sector of every entry the card's catalogue lists is read back. With
// the software files given, each entry they hold is compared byte for byte with its image; on
// generations I and II the card's own sums of each sector are compared with what was read.
// Without files, III to VI can only show that every sector reads.
#include "cli/cli_verify.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_card.h"
#include "cli/cli_output.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/catalogue/placement.h"
#include "core/factory/read_back.h"
#include "core/files/sector.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::ordered_json;
using files::kSectorSize;

struct VerifyArgs {
    std::vector<std::string> files;
    bool json = false;
};

// One place on the card: the entries sharing a Start, read once.
struct Place {
    // start is a card sector number, and sectors is the largest count among the entries that share
    // it.
    std::uint32_t start = 0, sectors = 0;
    // Indexes into FatData_OUT, where the catalogue's entries begin at 1.
    std::vector<std::size_t> slots;
};

// Where the loaded files hold an entry: a block of Load_Image, or sector k of a plain image
// at card sector k.
struct Reference {
    std::string file;
    // Counted in sectors from the beginning of Load_Image. It stays 0 for a plain image, where the
    // place's own start is used instead.
    std::uint64_t first_block = 0;
    bool plain = false;
};

// Starts as a success and is only ever turned to failure. A failed read clears equal as well. With
// no compared_with, a true equal just means that nothing was compared; the first_bad fields have
// meaning once a flag is false.
struct Outcome {
    std::optional<std::string> compared_with;
    bool read = true, equal = true;
    std::uint32_t first_bad_sector = 0, first_bad_offset = 0;
};

// Merges entries by Start, so that shared sectors are read once. Entries of 4 and 6 sectors that
// both start at 8 give one place of 6 sectors with two slots. The map returns the places in
// ascending order of start.
std::vector<Place> places_of(const TForm_MAIN& f) {
    std::map<std::uint32_t, Place> by_start;
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const auto n = static_cast<std::size_t>(std::max(f.FatHeader_OUT.EntryCount, 0));
    for (std::size_t slot = 1; slot <= n && slot < SlotArray<KDX_FatData>::kMaxSlots; ++slot) {
        const KDX_FatData& e = f.FatData_OUT[slot];
        if (!catalogue::holds_sectors(e)) continue;
        Place& p = by_start[e.Start];
        p.start = e.Start;
        p.sectors = std::max(p.sectors, e.Sectors);
        p.slots.push_back(slot);
    }
    std::vector<Place> out;
    for (auto& [start, p] : by_start) out.push_back(std::move(p));
    return out;
}

// Serves both as the text shown and as the key by which reference_for matches a file's entry to
// the card's. An entry without a version is its name alone.
std::string entry_text(const KDX_FatData& e) {
    const std::string version = catalogue::fat_text(e.Version);
    return catalogue::fat_text(e.Name) + (version.empty() ? "" : " " + version);
}

// The files' entry with the same name and version as one of the place's, if any.
std::optional<Reference> reference_for(const TForm_MAIN& f, const Place& p,
                                       const std::vector<std::string>& file_of_in_slot,
                                       const std::optional<std::string>& plain_file) {
    // A plain image is laid out like the card, so it answers for each place by position and no
    // names are compared.
    if (plain_file) return Reference{*plain_file, 0, true};
    const auto in_count = static_cast<std::size_t>(std::max(f.FatCount_IN, 0));
    // The first match wins, in the order of the place's slots and then of the loaded entries. The
    // second bound keeps k within the list of file names.
    for (const std::size_t slot : p.slots)
        for (std::size_t k = 1; k <= in_count && k < file_of_in_slot.size(); ++k) {
            const KDX_FatData& in = f.FatData_IN[k];
            // Entries with Kind 0 are passed over, so they cannot match a card entry even if their
            // text is the same.
            if (in.Kind != 0 && entry_text(in) == entry_text(f.FatData_OUT[slot]))
                return Reference{file_of_in_slot[k], in.Start, false};
        }
    return std::nullopt;
}

// The bytes sector k of a place should hold; blank past the end of what was loaded.
std::span<const std::uint8_t> expected_block(const TForm_MAIN& f, const Reference& r,
                                             const Place& p, std::uint32_t k) {
    // The two kinds of image are addressed differently. For a place starting at 16 and k = 3, a
    // plain image gives block 19 of Card_Image; an entry whose first block is 5 gives block 8 of
    // Load_Image.
    const Stream& image = r.plain ? f.Card_Image : f.Load_Image;
    const std::uint64_t block = r.plain ? std::uint64_t{p.start} + k : r.first_block + k;
    // The whole block has to lie within the image. An incomplete last block also gives an empty
    // span, which run_verify takes to mean a blank sector. The span returned is a view and lasts
    // only as long as the image is unchanged.
    if ((block + 1) * kSectorSize > image.size()) return {};
    return std::span(image).subspan(block * kSectorSize, kSectorSize);
}

// Loads the files given; false (said on stderr) when one cannot be used.
bool load_references(TForm_MAIN& f, const std::vector<std::string>& files,
                     std::vector<std::string>& file_of_in_slot,
                     std::optional<std::string>& plain_file) {
    for (const std::string& file : files) {
        const int filter = software_filter(file);
        if (filter == kFilterBundle || filter == 0) {
            std::fprintf(err(),
                         tr("kadexa-cli: %s: verify compares with .bn, .hx and .bin files\n"),
                         file.c_str());
            return false;
        }
        f.OpenDialog1.filter_index = filter;
        if (!f.Function_LoadFromFile(file)) {
            std::fprintf(err(), tr("kadexa-cli: %s: not loaded\n"), file.c_str());
            return false;
        }
        if (filter != kFilterBn) plain_file = file;
        file_of_in_slot.resize(static_cast<std::size_t>(std::max(f.FatCount_IN, 0)) + 1, file);
    }
    return true;
}

// Generations I and II: the card's sums of every sector read, against the sums of the bytes
// that came over the line.
std::optional<bool> card_sums_agree(TForm_MAIN& f, const std::vector<std::uint32_t>& read) {
    // No value means the check does not apply, which the caller treats neither as agreement nor as
    // a difference.
    if (!is_framed(f.Device_Generation) || read.empty()) return std::nullopt;
    for (SectorRecord& r : f.Sector_Table) r.Rewrite = 0;
    return f.Function_Check();
}

}  // namespace

// Looks at the last extension only and ignores case, so "CARD.BN2" is a bundle. The cast to
// unsigned char is needed because tolower is undefined for negative values.
int software_filter(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".bn") return kFilterBn;
    if (ext == ".bn2") return kFilterBundle;
    if (ext == ".hx") return kFilterSrecord;
    if (ext == ".bin") return kFilterBinary;
    return 0;
}

bool read_back_written(CliSession& session) {
    TForm_MAIN& f = session.form();
    const bool ok = f.Function_ReadBack();
    session.end_progress();
    for (const WrittenSector& w : f.read_back().Read_Back_Differs)
        std::fprintf(err(), tr("kadexa-cli: read-back: %s %u does not hold what was written\n"),
                     w.raw ? tr("physical sector") : tr("sector"), w.sector);
    if (ok)
        std::fprintf(out(), tr("Read back: %zu sectors as written\n"),
                     f.read_back().Written_Sectors.size());
    return ok;
}

namespace {

int run_verify(const Options& options, const VerifyArgs& a) {
    CliSession session(options);
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    if (f.Device_Generation == Generation::KDX6) {
        session.end_progress();
        std::fprintf(err(), tr("kadexa-cli: verify reads cards of generations I to V\n"));
        return kExitFailed;
    }
    std::vector<std::string> file_of_in_slot;
    std::optional<std::string> plain_file;
    if (!load_references(f, a.files, file_of_in_slot, plain_file)) {
        session.end_progress();
        return kExitFailed;
    }
    const std::vector<Place> places = places_of(f);
    std::uint32_t total = 0;
    for (const Place& p : places) total += p.sectors;
    if (f.Sector_Table.size() < f.Device_SectorCount) f.Sector_Table.resize(f.Device_SectorCount);

    std::vector<Outcome> outcomes;
    std::vector<std::uint32_t> read_sectors;
    std::uint32_t done = 0;
    f.ProgressBar1.position = 0;
    for (const Place& p : places) {
        Outcome o;
        const std::optional<Reference> ref = reference_for(f, p, file_of_in_slot, plain_file);
        if (ref) o.compared_with = ref->file;
        for (std::uint32_t k = 0; k < p.sectors; ++k) {
            if (interrupt_signal() != 0)
                return interrupted(session, "verified " + std::to_string(done) + " of " +
                                                std::to_string(total) + " sectors");
            const std::uint32_t s = p.start + k;
            if (!f.Function_ReadSector(s, false) || f.Bulk_Stream.size() != kSectorSize) {
                if (o.read) o.first_bad_sector = s;
                o.read = o.equal = false;
                break;
            }
            read_sectors.push_back(s);
            if (s < f.Sector_Table.size()) {
                SectorRecord& r = f.Sector_Table[s];
                r.Sum = r.Xor = 0;
                for (const std::uint8_t b : f.Bulk_Stream) {
                    r.Sum = static_cast<std::uint8_t>(r.Sum + b);
                    r.Xor ^= b;
                }
            }
            // The card's catalogue sector is checked by its own read; the files hold none.
            if (ref && o.equal && !(s == 1 && !ref->plain)) {
                const auto want = expected_block(f, *ref, p, k);
                const Stream blank(kSectorSize, 0xFF);
                const auto& w = want.empty() ? std::span<const std::uint8_t>(blank) : want;
                const auto diff =
                    std::mismatch(f.Bulk_Stream.begin(), f.Bulk_Stream.end(), w.begin());
                if (diff.first != f.Bulk_Stream.end()) {
                    o.equal = false;
                    o.first_bad_sector = s;
                    o.first_bad_offset =
                        static_cast<std::uint32_t>(diff.first - f.Bulk_Stream.begin());
                }
            }
            ++done;
            f.UI_Program_ProgressBar_Status(static_cast<std::int32_t>(done),
                                            static_cast<std::int32_t>(total));
        }
        outcomes.push_back(o);
    }
    for (const std::uint32_t s : read_sectors)
        if (s < f.Sector_Table.size()) f.Sector_Table[s].Rewrite = 1;
    f.Image_Sector_Count =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(f.Device_SectorCount, 0xFFFF));
    const std::optional<bool> sums = card_sums_agree(f, read_sectors);
    session.end_progress();

    // Files whose software the card does not list.
    std::vector<std::string> unmatched;
    for (const std::string& file : a.files) {
        bool used = false;
        for (const Outcome& o : outcomes) used = used || o.compared_with == file;
        if (!used) unmatched.push_back(file);
    }
    bool ok = unmatched.empty() && sums.value_or(true);
    for (const Outcome& o : outcomes) ok = ok && o.read && o.equal;

    if (a.json) {
        Json entries = Json::array();
        for (std::size_t i = 0; i < places.size(); ++i) {
            const Place& p = places[i];
            const Outcome& o = outcomes[i];
            Json names = Json::array();
            for (const std::size_t slot : p.slots) names.push_back(entry_text(f.FatData_OUT[slot]));
            Json e = {{"entries", names},
                      {"start", p.start},
                      {"sectors", p.sectors},
                      {"read", o.read},
                      {"compared_with", o.compared_with ? Json(*o.compared_with) : Json(nullptr)},
                      {"equal", o.compared_with && o.read ? Json(o.equal) : Json(nullptr)}};
            if (!o.read || !o.equal)
                e["first_bad"] = {{"sector", o.first_bad_sector}, {"offset", o.first_bad_offset}};
            entries.push_back(e);
        }
        const Json j = {{"generation", generation_name(f.Device_Generation)},
                        {"sectors_read", read_sectors.size()},
                        {"places", entries},
                        {"card_sums_agree", sums ? Json(*sums) : Json(nullptr)},
                        {"files_not_on_card", unmatched},
                        {"ok", ok}};
        std::fprintf(out(), "%s\n", j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    } else {
        for (std::size_t i = 0; i < places.size(); ++i) {
            const Place& p = places[i];
            const Outcome& o = outcomes[i];
            std::string names;
            for (const std::size_t slot : p.slots)
                names += (names.empty() ? "" : ", ") + entry_text(f.FatData_OUT[slot]);
            std::string what;
            if (!o.read)
                what = text_of(tr("sector %u could not be read"), o.first_bad_sector);
            else if (!o.equal)
                what = text_of(tr("differs from %s at sector %u, byte %u"),
                               o.compared_with->c_str(), o.first_bad_sector, o.first_bad_offset);
            else if (o.compared_with)
                what = text_of(tr("equal to %s"), o.compared_with->c_str());
            else
                what = tr("read; no file given to compare with");
            std::fprintf(out(), tr("%s (sectors %u-%u): %s\n"), names.c_str(), p.start,
                         p.start + p.sectors - 1, what.c_str());
        }
        for (const std::string& file : unmatched)
            std::fprintf(out(), tr("%s: its software is not on the card\n"), file.c_str());
        if (sums)
            std::fprintf(out(), tr("Card sums: %s\n"),
                         *sums ? tr("every sector as read") : tr("a sector differs"));
        std::fprintf(out(), tr("Verified %zu sectors: %s\n"), read_sectors.size(),
                     ok ? "OK" : "FAILED");
    }
    if (interrupt_signal() != 0) return interrupted(session, tr("the verify was completed"));
    return ok ? kExitOk : kExitFailed;
}

}  // namespace

void add_verify_command(CommandSet& set) {
    const Options& options = set.options();
    // The callback holds a share of this object, so the targets CLI11 writes to during the parse
    // are still there when run_verify reads them.
    auto args = std::make_shared<VerifyArgs>();
    CLI::App& v = set.add(
        "verify",
        std::string(
            "read back every sector the card's catalogue lists (I to V); with FILE... compare "
            "each entry they hold with its image, on I and II also the card's own "
            "sums. ") +
            kReadBackNote,
        [&options, args] { return run_verify(options, *args); });
    v.add_option("FILE", args->files, "the .bn files (or one .hx or .bin image) installed");
    v.add_flag("--json", args->json, "print the result as JSON");
}

}  // namespace kadexa::cli
