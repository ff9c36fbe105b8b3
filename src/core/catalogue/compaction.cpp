#include "core/catalogue/compaction.h"

#include <algorithm>
#include <optional>

#include "core/catalogue/placement.h"

namespace kadexa::catalogue {
namespace {

constexpr std::size_t kSector = 65536;

// Sector s of image; empty (read as blank) where the image is shorter.
std::span<const std::uint8_t> block(std::span<const std::uint8_t> image, std::uint64_t s) {
    if ((s + 1) * kSector > image.size()) return {};
    return image.subspan(s * kSector, kSector);
}

// The record of a sector to be written from data (blank when data is empty).
SectorRecord record_of(std::span<const std::uint8_t> data) {
    SectorRecord r;
    r.Rewrite = 1;
    if (data.empty()) return r;  // 65536 x 0xFF: sum and XOR are 0
    // One byte 0x00 among 65,535 bytes 0xFF gives Sum 1, Xor 0xFF and Data 1.
    for (const std::uint8_t b : data) {
        r.Sum = static_cast<std::uint8_t>(r.Sum + b);
        r.Xor ^= b;
        if (b != 0xFF) r.Data = 1;
    }
    return r;
}

// The first slot holding sectors with the largest Start.
std::optional<std::size_t> top_slot(std::span<const KDX_FatData> slots) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (holds_sectors(slots[i]) && (!best || slots[i].Start > slots[*best - 1].Start))
            best = i + 1;
    return best;
}

class Compactor {
public:
    explicit Compactor(const CompactionInput& in) : in_(in) {
        r_.slots.assign(in.slots.begin(), in.slots.end());
        r_.table.assign(in.table.begin(), in.table.end());
        // Every target sector that carry accepts needs a record; a table already longer keeps its
        // length.
        if (r_.table.size() < in.sector_count) r_.table.resize(in.sector_count);
        // The image holds just the sectors that get written; an entry that stays put and is not
        // queued remains 0xFF in it.
        if (!in.plan_only) r_.image.assign(std::size_t{in.sector_count} * kSector, 0xFF);
        written_.assign(r_.table.size(), false);
        // Both walks rely on slot 1 holding sectors.
        r_.ok = !r_.slots.empty() && holds_sectors(r_.slots[0]);
    }

    CompactionResult& result() { return r_; }
    const KDX_FatData& slot(std::size_t i) const { return r_.slots[i - 1]; }

    // The sector is queued for programming (as the table was before the compaction).
    bool queued(std::uint64_t s) const { return s < in_.table.size() && in_.table[s].Rewrite; }

    // The sectors of the group that starts where slot i starts.
    std::uint32_t extent(std::size_t i) const { return group_extent(r_.slots, slot(i).Start); }

    // Moves the entries starting where slot i starts to sector t, with the data of the whole
    // group.
    bool carry(std::size_t i, std::int64_t t) {
        const std::uint32_t o = slot(i).Start, n = extent(i);
        if (t < 0 || t + std::int64_t{n} > std::int64_t{in_.sector_count}) return r_.ok = false;
        const auto to = static_cast<std::uint32_t>(t);
        const bool from_queue = queued(o);
        for (std::uint32_t k = 0; k < n; ++k) {
            std::span<const std::uint8_t> src;
            if (from_queue) {
                src = queued_block(o, o + k);
                r_.table[to + k] = o + k < in_.table.size() ? in_.table[o + k] : SectorRecord{};
            } else {
                src = block(in_.old_image, o + k);
                r_.table[to + k] = record_of(src);
            }
            put(to + k, src);
        }
        if (from_queue)
            left_.push_back({o, n});
        else
            card_moves_.push_back({o, to, n});
        if (slot(1).Start == o) slot1_carried_ = true;
        for (KDX_FatData& e : r_.slots)
            if (e.Kind != 0 && e.Start == o) e.Start = to;
        r_.moves.push_back({o, to, n});
        return true;
    }

    CompactionResult finish() {
        if (!r_.ok) return {};
        const KDX_FatData& system = slot(1);
        if (!slot1_carried_ && queued(system.Start))
            for (std::uint32_t k = 0; k < extent(1); ++k) {
                const std::uint64_t s = std::uint64_t{system.Start} + k;
                if (s >= in_.sector_count) break;
                put(static_cast<std::uint32_t>(s), queued_block(system.Start, s));
            }
        // Old places of carried queued data that nothing new reaches: nothing to write there.
        for (const auto& [o, n] : left_)
            for (std::uint64_t s = o; s < std::uint64_t{o} + n && s < r_.table.size(); ++s)
                if (!written_[s]) r_.table[s] = SectorRecord{};
        r_.chunks = plan_move_chunks(card_moves_).chunks;
        return std::move(r_);
    }

private:
    std::span<const std::uint8_t> queued_block(std::uint32_t entry_start, std::uint64_t s) const {
        // Groups starting at sector 0 or 1 come from the card image even when the rest is queued
        // from the load image, where the table's Source gives the sector.
        if (in_.queued.source_is_card || entry_start <= 1) return block(in_.queued.card_image, s);
        return s < in_.table.size() ? block(in_.queued.load_image, in_.table[s].Source)
                                    : std::span<const std::uint8_t>{};
    }

    void put(std::uint32_t s, std::span<const std::uint8_t> src) {
        if (!src.empty() && !r_.image.empty())
            std::copy(src.begin(), src.end(), r_.image.begin() + s * kSector);
        // Marked for blank data and in a plan-only run too, because finish decides from this which
        // table records to keep.
        if (s < written_.size()) written_[s] = true;
    }

    const CompactionInput& in_;
    CompactionResult r_;
    std::vector<bool> written_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> left_;
    std::vector<CardMove> card_moves_;
    bool slot1_carried_ = false;
};

}  // namespace

CompactionResult compact_downwards(const CompactionInput& in) {
    Compactor c(in);
    if (!c.result().ok) return {};
    std::size_t v = 1;
    while (const std::optional<std::size_t> w = next_above(c.result().slots, c.slot(v).Start)) {
        const std::int64_t t = std::int64_t{c.slot(v).Start} + c.extent(v);
        const std::uint32_t at = c.slot(*w).Start;
        if ((t < at || c.queued(at)) && !c.carry(*w, t)) return {};
        v = *w;
    }
    return c.finish();
}

CompactionResult compact_upwards(const CompactionInput& in) {
    Compactor c(in);
    if (!c.result().ok) return {};
    const std::size_t top = *top_slot(c.result().slots);
    std::size_t cur = top;
    bool first = true;
    // Nothing below cur: it is slot 1 at the bottom of the card.
    while (const std::optional<std::size_t> below =
               next_below(c.result().slots, c.slot(cur).Start)) {
        const std::size_t prev = *below;
        if (first) {
            first = false;
            const std::uint32_t t = c.slot(top).Start, n = c.extent(top);
            if ((std::uint64_t{t} + n < in.sector_count || c.queued(t)) &&
                !c.carry(top, std::int64_t{in.sector_count} - n))
                return {};
        }
        const std::uint32_t p = c.slot(prev).Start, n = c.extent(prev);
        const std::uint32_t cur_start = c.slot(cur).Start;
        if ((std::uint64_t{p} + n < cur_start || c.queued(p)) &&
            !c.carry(prev, std::int64_t{cur_start} - n))
            return {};
        cur = prev;
    }
    return c.finish();
}

}  // namespace kadexa::catalogue
