// The card map in a terminal: a band of sectors shows the most telling run in it, so that a
// one-sector catalogue or a small planned write stays visible on a large card.
#include "cli/cli_card_map.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_output.h"
#include "cli/cli_texts.h"

namespace kadexa::cli {
namespace {

using catalogue::MapKind;
using catalogue::MapRun;
using Json = nlohmann::ordered_json;

constexpr std::uint32_t kMaxBands = 256;
constexpr std::uint32_t kBandsPerLine = 64;
constexpr char kEntryLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr char kManyEntries = '#';

// Higher wins a band.
int weight(MapKind k) {
    switch (k) {
        case MapKind::Conflict:
            return 8;
        case MapKind::Planned:
            return 7;
        case MapKind::Moved:
            return 6;
        case MapKind::Catalogue:
            return 5;
        case MapKind::Table:
            return 4;
        case MapKind::System:
            return 3;
        case MapKind::Entry:
            return 2;
        case MapKind::Lost:
            return 1;
        case MapKind::Free:
            break;
    }
    return 0;
}

char area_char(MapKind k) {
    switch (k) {
        case MapKind::Free:
            return '.';
        case MapKind::System:
            return '=';
        case MapKind::Catalogue:
            return '%';
        case MapKind::Table:
            return '|';
        case MapKind::Planned:
            return '+';
        case MapKind::Moved:
            return '>';
        case MapKind::Lost:
            return '?';
        case MapKind::Entry:
        case MapKind::Conflict:
            break;
    }
    return '!';
}

// An entry's owner: its slot or its chain.
std::uint64_t owner_key(const MapRun& r) {
    return r.slot ? *r.slot : (std::uint64_t{1} << 32) + r.chain.value_or(0);
}

std::string range_text(std::uint32_t start, std::uint32_t sectors) {
    return sectors == 1 ? std::to_string(start)
                        : std::to_string(start) + "-" + std::to_string(start + sectors - 1);
}

std::string sectors_text(std::uint32_t start, std::uint32_t sectors) {
    return (sectors == 1 ? "sector " : "sectors ") + range_text(start, sectors);
}

std::string legend_text(const MapRun& r, char glyph) {
    std::string text(1, glyph);
    text += "  ";
    text += catalogue::map_kind_text(r.kind);
    if (!r.name.empty()) text += ": " + r.name;
    if (r.slot) text += " (slot " + std::to_string(*r.slot) + ")";
    if (r.chain) text += " (chain from unit " + std::to_string(*r.chain) + ")";
    return text;
}

}  // namespace

void print_card_map(const catalogue::CardMap& map) {
    if (map.sectors == 0) {
        std::fprintf(out(), tr("Card map: no catalogue to map\n"));
        return;
    }
    std::map<std::uint64_t, char> letters;
    for (const MapRun& r : map.runs)
        if (r.kind == MapKind::Entry && !letters.contains(owner_key(r))) {
            const std::size_t n = letters.size();
            letters[owner_key(r)] = n < sizeof kEntryLetters - 1 ? kEntryLetters[n] : kManyEntries;
        }
    const auto glyph = [&](const MapRun& r) {
        return r.kind == MapKind::Entry ? letters[owner_key(r)] : area_char(r.kind);
    };
    const std::uint32_t band = (map.sectors + kMaxBands - 1) / kMaxBands;
    const std::uint32_t bands = (map.sectors + band - 1) / band;
    std::string line;
    std::size_t run = 0;
    std::fprintf(out(), tr("Card map: %u sectors, one character for %u sector%s\n"), map.sectors,
                 band, band == 1 ? "" : "s");
    for (std::uint32_t b = 0; b < bands; ++b) {
        const std::uint64_t from = std::uint64_t{b} * band, to = from + band;
        while (run < map.runs.size() &&
               std::uint64_t{map.runs[run].start} + map.runs[run].sectors <= from)
            ++run;
        // The heaviest kind in the band; among entries, the one holding most of it.
        const MapRun* best = nullptr;
        std::uint64_t best_part = 0;
        for (std::size_t i = run; i < map.runs.size() && map.runs[i].start < to; ++i) {
            const MapRun& r = map.runs[i];
            const std::uint64_t part =
                std::min<std::uint64_t>(to, std::uint64_t{r.start} + r.sectors) -
                std::max<std::uint64_t>(from, r.start);
            if (!best || weight(r.kind) > weight(best->kind) ||
                (weight(r.kind) == weight(best->kind) && part > best_part)) {
                best = &r;
                best_part = part;
            }
        }
        line += best ? glyph(*best) : ' ';
        if (line.size() == kBandsPerLine || b + 1 == bands) {
            std::fprintf(out(), "%8llu %s\n",
                         static_cast<unsigned long long>(std::uint64_t{b + 1 - line.size()} * band),
                         line.c_str());
            line.clear();
        }
    }
    // Each owner once, with every range it holds.
    std::fprintf(out(), tr("Legend:\n"));
    std::vector<std::pair<std::string, std::string>> legend;  // text, ranges
    for (const MapRun& r : map.runs) {
        const std::string text = legend_text(r, glyph(r));
        auto it = std::find_if(legend.begin(), legend.end(),
                               [&](const auto& l) { return l.first == text; });
        if (it == legend.end()) it = legend.insert(legend.end(), {text, ""});
        it->second += (it->second.empty() ? "" : ", ") + range_text(r.start, r.sectors);
    }
    for (const auto& [text, ranges] : legend)
        std::fprintf(out(), "  %s, %s %s\n", text.c_str(),
                     ranges.find_first_of("-,") == std::string::npos ? "sector" : "sectors",
                     ranges.c_str());
    for (const catalogue::EntryMove& m : map.moves)
        std::fprintf(out(), tr("  compaction moves %s to %s\n"),
                     sectors_text(m.from, m.sectors).c_str(),
                     sectors_text(m.to, m.sectors).c_str());
}

Json card_map_json(const catalogue::CardMap& map) {
    Json runs = Json::array(), moves = Json::array();
    for (const MapRun& r : map.runs) {
        Json j = {{"start", r.start}, {"sectors", r.sectors}};
        if (r.slot) j["slot"] = *r.slot;
        if (r.chain) j["chain"] = *r.chain;
        j["kind"] = catalogue::map_kind_text(r.kind);
        j["name"] = r.name;
        runs.push_back(std::move(j));
    }
    for (const catalogue::EntryMove& m : map.moves)
        moves.push_back({{"from", m.from}, {"to", m.to}, {"sectors", m.sectors}});
    return {{"sectors", map.sectors}, {"runs", runs}, {"moves", moves}};
}

}  // namespace kadexa::cli
