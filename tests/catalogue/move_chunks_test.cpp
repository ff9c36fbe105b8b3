// The chunk order of a compaction's moves: a chunk overwrites only free sectors or old content
// an earlier chunk has copied, and says what it destroys and where the copy lies.
#include "core/catalogue/move_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

namespace kadexa::catalogue {
namespace {

using D = Destroyed;

MoveChunk chunk(std::uint32_t from, std::uint32_t to, std::uint32_t sectors,
                std::vector<Destroyed> destroys = {}) {
    return {{from, to, sectors}, std::move(destroys)};
}

TEST(MoveChunks, OverlappingMovesGoInChunksAfterWhatTheyOverwrite) {
    struct Case {
        std::vector<CardMove> moves;
        std::vector<MoveChunk> chunks;
        const char* why;
    };
    const Case cases[] = {
        {{{10, 2, 4}}, {chunk(10, 2, 4)}, "into free space: one chunk, nothing destroyed"},
        {{{10, 8, 6}},
         {chunk(10, 8, 2), chunk(12, 10, 2, {D{10, 2, 8}}), chunk(14, 12, 2, {D{12, 2, 10}})},
         "down over its own source: chunks of the shift, the lowest first"},
        {{{4, 7, 5}},
         {chunk(6, 9, 3), chunk(4, 7, 2, {D{7, 2, 10}})},
         "up over its own source: the top first"},
        {{{20, 10, 5}, {30, 15, 10}},
         {chunk(20, 10, 5), chunk(30, 15, 10, {D{20, 5, 10}})},
         "a downward compaction: the next entry lands on the one moved before it"},
        {{{30, 15, 10}, {20, 10, 5}},
         {chunk(20, 10, 5), chunk(30, 15, 10, {D{20, 5, 10}})},
         "given out of order: the entry whose source is covered still goes first"},
        {{{40, 50, 20}, {20, 40, 10}},
         {chunk(50, 60, 10), chunk(40, 50, 10, {D{50, 10, 60}}),
          chunk(20, 40, 10, {D{40, 10, 50}})},
         "an upward compaction: the top entry first, each below it after"},
        {{{0, 10, 10}, {10, 0, 10}},
         {chunk(0, 10, 10, {D{10, 10, std::nullopt}}), chunk(10, 0, 10, {D{0, 10, 10}})},
         "a swap is a ring: the first move goes first and its target has no copy"},
        {{{5, 5, 3}, {9, 1, 0}, {12, 2, 2}},
         {chunk(12, 2, 2)},
         "moves of no sectors or to where they are are no chunks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ChunkPlan p = plan_move_chunks(c.moves);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.chunks, c.chunks);
    }
}

TEST(MoveChunks, MovesThatShareASourceOrATargetAreNoPlan) {
    const std::vector<CardMove> shared_source = {{10, 0, 4}, {12, 20, 4}};
    const std::vector<CardMove> shared_target = {{10, 0, 4}, {20, 3, 4}};
    for (const auto& moves : {shared_source, shared_target}) {
        const ChunkPlan p = plan_move_chunks(moves);
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(p.chunks.empty());
    }
}

// Random rearrangements of entries on a small card, carried out chunk by chunk: before every
// chunk, each old sector it destroys lives on at its copy (or is recorded when it has none),
// and at the end every entry lies at its new place.
TEST(MoveChunks, RandomRearrangementsNeverDestroyTheOnlyCopy) {
    constexpr std::uint32_t kCard = 96;
    std::mt19937 rng(7);
    unsigned rings = 0, cut_moves = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // Entries packed with random gaps, then packed again in a random order elsewhere.
        std::vector<std::uint32_t> sizes;
        for (std::uint32_t used = 0; used < kCard / 2;) {
            const std::uint32_t n = 1 + rng() % 9;
            sizes.push_back(n);
            used += n;
        }
        const auto place = [&](std::vector<std::size_t> order) {
            std::vector<std::uint32_t> at(sizes.size());
            const std::uint32_t total = std::accumulate(sizes.begin(), sizes.end(), 0u);
            std::uint32_t slack = kCard - total, pos = 0;
            for (const std::size_t i : order) {
                const std::uint32_t gap = slack == 0 ? 0 : rng() % (slack / 2 + 1);
                slack -= gap;
                pos += gap;
                at[i] = pos;
                pos += sizes[i];
            }
            return at;
        };
        std::vector<std::size_t> order(sizes.size());
        std::iota(order.begin(), order.end(), 0);
        const std::vector<std::uint32_t> old_at = place(order);
        std::shuffle(order.begin(), order.end(), rng);
        const std::vector<std::uint32_t> new_at = place(order);
        std::vector<CardMove> moves;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            moves.push_back({old_at[i], new_at[i], sizes[i]});
        std::shuffle(moves.begin(), moves.end(), rng);

        const ChunkPlan p = plan_move_chunks(moves);
        ASSERT_TRUE(p.ok);
        rings += std::any_of(p.chunks.begin(), p.chunks.end(),
                             [](const MoveChunk& c) { return c.needs_record(); });
        cut_moves += p.chunks.size() > moves.size();
        // card[s]: which old sector's content s holds (-1: free); recorded: saved off the card.
        std::vector<int> card(kCard, -1);
        std::set<int> recorded;
        for (const CardMove& m : moves)
            for (std::uint32_t k = 0; k < m.sectors; ++k)
                card[m.from + k] = static_cast<int>(m.from + k);
        const std::vector<int> before = card;
        std::uint32_t written = 0;
        for (const MoveChunk& c : p.chunks) {
            std::set<std::uint32_t> destroyed;
            for (const Destroyed& d : c.destroys)
                for (std::uint32_t k = 0; k < d.sectors; ++k) {
                    const std::uint32_t s = d.first + k;
                    destroyed.insert(s);
                    const int old = before[s];
                    ASSERT_GE(old, 0) << "only old content is named";
                    if (d.copy_at)
                        ASSERT_EQ(card[*d.copy_at + k], old) << "the copy holds it";
                    else
                        recorded.insert(old);
                }
            for (std::uint32_t k = 0; k < c.move.sectors; ++k) {
                const std::uint32_t t = c.move.to + k;
                const bool old_there = card[t] >= 0 && card[t] == before[t];
                ASSERT_EQ(old_there, destroyed.count(t) == 1) << "sector " << t;
            }
            std::vector<int> next = card;
            for (std::uint32_t k = 0; k < c.move.sectors; ++k) {
                const int content = card[c.move.from + k];
                ASSERT_TRUE(content == before[c.move.from + k] ||
                            recorded.count(before[c.move.from + k]))
                    << "a chunk copies its source's old content";
                next[c.move.to + k] = before[c.move.from + k];
            }
            card = std::move(next);
            written += c.move.sectors;
        }
        std::uint32_t moved = 0;
        for (const CardMove& m : moves) {
            if (m.from == m.to) continue;
            moved += m.sectors;
            for (std::uint32_t k = 0; k < m.sectors; ++k)
                EXPECT_EQ(card[m.to + k], static_cast<int>(m.from + k));
        }
        EXPECT_EQ(written, moved) << "every moved sector once";
    }
    EXPECT_GT(rings, 0u) << "the rounds include rings of moves";
    EXPECT_GT(cut_moves, 0u) << "and moves over their own sources";
}

}  // namespace
}  // namespace kadexa::catalogue
