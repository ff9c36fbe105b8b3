// The two compactions: entries carried with their data from the card or from the queue, the
// sector table following them, and a model check over many generated catalogues.
#include "core/catalogue/compaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "core/catalogue/placement.h"
#include "support/card_image_builder.h"

namespace kadexa::catalogue {
namespace {

using test::fat_entry;
constexpr std::size_t kSector = 65536;
constexpr std::uint32_t kCard = 100;

// An image of n sectors, sector s filled with the byte tag + s.
Stream tagged(std::uint32_t n, std::uint8_t tag) {
    Stream image(n * kSector);
    for (std::uint32_t s = 0; s < n; ++s)
        std::fill_n(image.begin() + s * kSector, kSector, static_cast<std::uint8_t>(tag + s));
    return image;
}

std::uint8_t byte_of(const Stream& image, std::uint32_t sector) {
    return image[sector * kSector + 123];
}

// The card with the system at 0-9, entries at 20-29 and 40-49; its content tagged from 0.
struct Card {
    std::vector<KDX_FatData> slots{fat_entry(2, "OBDII", 0, 10), fat_entry(2, "A", 20, 10),
                                   fat_entry(2, "B", 40, 10)};
    std::vector<SectorRecord> table = std::vector<SectorRecord>(kCard);
    Stream old_image = tagged(kCard, 0);
    Stream card_image = tagged(kCard, 0x80);
    Stream load_image = tagged(20, 0xC0);
    bool source_is_card = false;

    CompactionInput input() const {
        return {.slots = slots,
                .table = table,
                .old_image = old_image,
                .queued = {card_image, load_image, source_is_card},
                .sector_count = kCard};
    }
    // Sectors start.. queued from Load_Image sectors source..
    void queue(std::uint32_t start, std::uint32_t n, std::uint16_t source) {
        for (std::uint32_t k = 0; k < n; ++k)
            table[start + k] = {.Data = 1,
                                .Rewrite = 1,
                                .Sum = 7,
                                .Xor = 9,
                                .Source = static_cast<std::uint16_t>(source + k)};
    }
};

TEST(CompactDownwards, ClosesTheGapsWithTheCardsData) {
    const Card card;
    const CompactionResult r = compact_downwards(card.input());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.slots[0].Start, 0u);
    EXPECT_EQ(r.slots[1].Start, 10u);
    EXPECT_EQ(r.slots[2].Start, 20u);
    EXPECT_EQ(r.moves, (std::vector<EntryMove>{{20, 10, 10}, {40, 20, 10}}));
    EXPECT_EQ(end_of_last(r.slots) + 51, 81u);  // the 51-sector item now fits at 30
    for (std::uint32_t k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(byte_of(r.image, 10 + k), 20 + k);
        EXPECT_EQ(byte_of(r.image, 20 + k), 40 + k);
        EXPECT_EQ(r.table[10 + k].Rewrite, 1);
        EXPECT_EQ(r.table[10 + k].Data, 1);
        EXPECT_EQ(r.table[10 + k].Sum, 0);  // 65536 equal bytes sum and XOR to 0
    }
    EXPECT_EQ(byte_of(r.image, 0), 0xFF);   // the system stays on the card, not rewritten
    EXPECT_EQ(byte_of(r.image, 45), 0xFF);  // old places are free
    EXPECT_EQ(r.table[0].Rewrite, 0);
}

TEST(CompactDownwards, QueuedEntriesComeFromTheirQueueAndLeaveNothingBehind) {
    Card card;
    card.slots[1].Start = 10;  // A at 10-19: no gap below it
    card.queue(10, 10, 0);     // but queued from Load_Image 0-9
    card.queue(40, 10, 10);    // B queued from Load_Image 10-19
    const CompactionResult r = compact_downwards(card.input());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.moves, (std::vector<EntryMove>{{10, 10, 10}, {40, 20, 10}}));
    EXPECT_EQ(byte_of(r.image, 10), 0xC0);       // a queued entry is carried even in place
    EXPECT_EQ(byte_of(r.image, 20), 0xC0 + 10);  // B's queued data at its new place
    EXPECT_EQ(r.table[20].Source, 10);
    EXPECT_EQ(r.table[20].Sum, 7);  // the queued record moves with it
    for (std::uint32_t s = 40; s < 50; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(r.table[s].Rewrite, 0);  // nothing to write at B's old place any more
        EXPECT_EQ(r.table[s].Data, 0);
    }
}

TEST(CompactDownwards, QueuedSystemAndCardSourcedDataStayInTheNewImage) {
    Card card;
    card.queue(0, 10, 0);  // a system replaced earlier in the same install
    card.queue(40, 10, 0);
    card.source_is_card = true;  // an earlier compaction: queued data lie in Card_Image
    const CompactionResult r = compact_downwards(card.input());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(byte_of(r.image, 3), 0x83);        // the system copied in place from Card_Image
    EXPECT_EQ(byte_of(r.image, 25), 0x80 + 45);  // B from Card_Image at its old place
    EXPECT_EQ(byte_of(r.image, 15), 25);         // A from the card
}

TEST(CompactDownwards, GroupsMoveTogether) {
    Card card;
    card.slots.push_back(fat_entry(2, "A2", 20, 10));
    const CompactionResult r = compact_downwards(card.input());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.slots[1].Start, 10u);
    EXPECT_EQ(r.slots[3].Start, 10u);
    EXPECT_EQ(r.slots[2].Start, 20u);
}

// Nissan (4 sectors) and Infiniti (3) share a start: the group is carried with all four,
// whichever member the walk meets, in both directions.
TEST(Compaction, AGroupOfUnequalSizesIsCarriedWhole) {
    struct Case {
        bool larger_first, down;
        std::uint32_t to;
        const char* why;
    };
    constexpr Case cases[] = {
        {true, true, 10, "down, the larger member in the lower slot"},
        {false, true, 10, "down, the larger member in the higher slot"},
        {true, false, 86, "up, the larger member in the lower slot"},
        {false, false, 86, "up, the larger member in the higher slot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Card card;
        card.slots.resize(2);
        card.slots[1] = fat_entry(2, "B", 90, 10);
        const KDX_FatData nissan = fat_entry(2, "Nissan", 20, 4),
                          infiniti = fat_entry(2, "Infiniti", 20, 3);
        card.slots.insert(card.slots.begin() + 1, c.larger_first ? nissan : infiniti);
        card.slots.insert(card.slots.begin() + 2, c.larger_first ? infiniti : nissan);
        const CompactionResult r =
            c.down ? compact_downwards(card.input()) : compact_upwards(card.input());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.slots[1].Start, c.to);
        EXPECT_EQ(r.slots[2].Start, c.to);
        for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(byte_of(r.image, c.to + k), 20 + k) << k;
        const std::uint32_t b_at = c.down ? 14 : 90;
        EXPECT_EQ(r.slots[3].Start, b_at) << "B follows the group's fourth sector";
    }
}

TEST(Compaction, RefusesACatalogueWithoutASystemEntry) {
    Card card;
    card.slots[0].Kind = 0;
    EXPECT_FALSE(compact_downwards(card.input()).ok);
    EXPECT_FALSE(compact_upwards(card.input()).ok);
    card.slots.clear();
    EXPECT_FALSE(compact_downwards(card.input()).ok);
}

TEST(CompactUpwards, PacksAgainstTheEndSoTheRoomFollowsSectorZero) {
    const Card card;
    const CompactionResult r = compact_upwards(card.input());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.moves, (std::vector<EntryMove>{{40, 90, 10}, {20, 80, 10}, {0, 70, 10}}));
    EXPECT_EQ(byte_of(r.image, 95), 45);
    EXPECT_EQ(byte_of(r.image, 85), 25);
    EXPECT_EQ(byte_of(r.image, 75), 5);  // the old system moved up, its copy to be freed
    EXPECT_TRUE(system_fits(r.slots, 80, kCard));
    EXPECT_FALSE(system_fits(r.slots, 81, kCard));
}

TEST(CompactUpwards, EntriesAlreadyPackedStayAndOnlyTheSystemIsAlone) {
    Card card;
    card.slots[1].Start = 80;
    card.slots[2].Start = 90;
    CompactionResult r = compact_upwards(card.input());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.moves, (std::vector<EntryMove>{{0, 70, 10}}));

    card.slots.resize(1);
    r = compact_upwards(card.input());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.moves.empty());
}

// A system entry at 0 and up to six groups with gaps, some queued from Load_Image, in shuffled
// slot order. Each sector's content names the entry and sector, so every carried sector can
// be traced.
struct Generated {
    Card card;
    std::vector<std::uint32_t> sizes;
};

Generated generate(std::mt19937& rng) {
    Generated g;
    Card& c = g.card;
    c.slots = {fat_entry(2, "OBDII", 0, std::uniform_int_distribution<std::uint32_t>(2, 8)(rng))};
    std::vector<KDX_FatData> others;
    std::uint32_t at = c.slots[0].Sectors;
    std::uint16_t source = 0;
    for (int k = 0; k < 6; ++k) {
        at += std::uniform_int_distribution<std::uint32_t>(0, 8)(rng);
        const std::uint32_t n = std::uniform_int_distribution<std::uint32_t>(1, 6)(rng);
        if (at + n > kCard) break;
        others.push_back(fat_entry(2, "G" + std::to_string(k), at, n));
        // A group partner of its own, smaller size shares the start and the data.
        if (n > 1 && rng() % 3 == 0)
            others.push_back(
                fat_entry(2, "P" + std::to_string(k), at,
                          std::uniform_int_distribution<std::uint32_t>(1, n - 1)(rng)));
        if (rng() % 3 == 0 && source + n <= 20) {
            c.queue(at, n, source);
            source = static_cast<std::uint16_t>(source + n);
        }
        at += n;
    }
    std::shuffle(others.begin(), others.end(), rng);
    c.slots.insert(c.slots.end(), others.begin(), others.end());
    return g;
}

// The content an entry's sector k must have after any compaction.
std::uint8_t expected(const Card& c, const KDX_FatData& original, std::uint32_t k) {
    const SectorRecord& q = c.table[original.Start];
    if (!q.Rewrite) return static_cast<std::uint8_t>(original.Start + k);
    return static_cast<std::uint8_t>(0xC0 + c.table[original.Start + k].Source);
}

TEST(CompactionModel, EveryEntryKeepsItsDataAndTheFreeSpaceIsOneBlock) {
    std::mt19937 rng(20261221);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const Generated g = generate(rng);
        const Card& c = g.card;
        for (const bool down : {true, false}) {
            SCOPED_TRACE(down ? "down" : "up");
            const CompactionResult r =
                down ? compact_downwards(c.input()) : compact_upwards(c.input());
            ASSERT_TRUE(r.ok);
            // A group's span is its largest member's.
            std::map<std::uint32_t, std::uint32_t> extents;
            for (std::size_t i = 1; i < r.slots.size(); ++i) {
                const KDX_FatData& was = c.slots[i];
                const KDX_FatData& now = r.slots[i];
                extents[now.Start] = std::max(extents[now.Start], now.Sectors);
                const bool carried = now.Start != was.Start || c.table[was.Start].Rewrite;
                if (!carried) continue;
                for (std::uint32_t k = 0; k < now.Sectors; ++k)
                    ASSERT_EQ(byte_of(r.image, now.Start + k), expected(c, was, k)) << k;
            }
            std::vector<std::pair<std::uint32_t, std::uint32_t>> spans(extents.begin(),
                                                                       extents.end());
            // Packed: each entry starts where the one before ends, from the system's end
            // (down) or up to the card's end (up).
            std::uint32_t at = down ? c.slots[0].Sectors : kCard;
            if (!down) std::reverse(spans.begin(), spans.end());
            for (const auto& [start, n] : spans) {
                EXPECT_EQ(down ? start : start + n, at);
                at = down ? start + n : start;
            }
            if (!down && !spans.empty()) {
                EXPECT_TRUE(system_fits(r.slots, at, kCard));
            }
            // The system's carried copy is written too, where it went.
            spans.push_back({r.slots[0].Start, r.slots[0].Sectors});
            for (std::uint32_t s = 0; s < kCard; ++s) {
                const bool inside = std::any_of(spans.begin(), spans.end(), [&](auto sp) {
                    return s >= sp.first && s < sp.first + sp.second;
                });
                if (!inside && s >= c.slots[0].Sectors) {
                    ASSERT_EQ(r.table[s].Rewrite, 0) << s;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kadexa::catalogue
