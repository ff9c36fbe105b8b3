// The order in which a compaction carries entries over the card: each move cut into chunks,
// ordered so that a chunk overwrites only free sectors or sectors whose old content an earlier
// chunk has already copied; what each chunk destroys, and where that content lies by then, is
// what a power-loss journal needs to undo or redo the chunk. Pure.
// Example: ChunkPlan p = plan_move_chunks({{10, 4, 8}}); p.chunks[1].destroys[0].first == 10
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kadexa::catalogue {

// Sectors from..from + sectors − 1 of the card carried to to..to + sectors − 1.
struct CardMove {
    std::uint32_t from = 0, to = 0, sectors = 0;
    bool operator==(const CardMove&) const = default;
};

// Old content a chunk overwrites: sectors first.., which the card's old catalogue still reads;
// copy_at is where an earlier chunk put the same content, none when nothing did (a ring of
// moves): then it must be recorded before the chunk runs.
struct Destroyed {
    std::uint32_t first = 0, sectors = 0;
    std::optional<std::uint32_t> copy_at;
    bool operator==(const Destroyed&) const = default;
};

struct MoveChunk {
    CardMove move;
    std::vector<Destroyed> destroys;  // in increasing sector order; empty: only free sectors
    // Whether some destroyed content has no copy on the card yet.
    bool needs_record() const;
    bool operator==(const MoveChunk&) const = default;
};

struct ChunkPlan {
    bool ok = false;  // false (no chunks) when two moves share a source or a target sector
    std::vector<MoveChunk> chunks;
};

// Every sector of every move once, in the order to write them. A move whose target overlaps
// its own source goes in chunks of its shift, the leading end first; a chunk waits for every
// chunk whose source its target overwrites. Where moves wait on each other in a ring, the
// first of them in the given order goes first, its destroyed content without a copy.
[[nodiscard]] ChunkPlan plan_move_chunks(std::span<const CardMove> moves);

}  // namespace kadexa::catalogue
