// The chunk order of a compaction's moves: a dependency order over the chunks (a chunk waits
// for the chunks whose sources its target covers), the given order breaking ties and rings.
#include "core/catalogue/move_chunks.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace kadexa::catalogue {

namespace {

std::uint64_t end_of(std::uint32_t first, std::uint32_t sectors) {
    return std::uint64_t{first} + sectors;
}

// Whether sorted runs [first, first + sectors) overlap.
bool overlapping(std::vector<std::pair<std::uint32_t, std::uint32_t>> runs) {
    std::sort(runs.begin(), runs.end());
    for (std::size_t i = 1; i < runs.size(); ++i)
        if (end_of(runs[i - 1].first, runs[i - 1].second) > runs[i].first) return true;
    return false;
}

// A move cut so that no chunk's target covers its own source, the leading end first.
void cut(const CardMove& m, std::vector<CardMove>& out) {
    const std::uint32_t shift = m.to > m.from ? m.to - m.from : m.from - m.to;
    const std::uint32_t size = std::min(shift, m.sectors);
    if (m.to < m.from) {
        for (std::uint32_t off = 0; off < m.sectors; off += size)
            out.push_back({m.from + off, m.to + off, std::min(size, m.sectors - off)});
        return;
    }
    for (std::uint32_t end = m.sectors; end > 0;) {
        const std::uint32_t n = std::min(size, end);
        end -= n;
        out.push_back({m.from + end, m.to + end, n});
    }
}

}  // namespace

bool MoveChunk::needs_record() const {
    return std::any_of(destroys.begin(), destroys.end(),
                       [](const Destroyed& d) { return !d.copy_at; });
}

ChunkPlan plan_move_chunks(std::span<const CardMove> moves) {
    std::vector<CardMove> pieces;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sources, targets;
    for (const CardMove& m : moves) {
        if (m.sectors == 0 || m.from == m.to) continue;
        sources.emplace_back(m.from, m.sectors);
        targets.emplace_back(m.to, m.sectors);
        cut(m, pieces);
    }
    ChunkPlan plan;
    if (overlapping(sources) || overlapping(targets)) return plan;

    // The pieces by source, to find whose old content a target covers.
    std::vector<std::size_t> by_source(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) by_source[i] = i;
    std::sort(by_source.begin(), by_source.end(),
              [&](std::size_t a, std::size_t b) { return pieces[a].from < pieces[b].from; });
    const auto covered = [&](const CardMove& target) {
        std::vector<std::size_t> out;
        auto it = std::partition_point(by_source.begin(), by_source.end(), [&](std::size_t i) {
            return end_of(pieces[i].from, pieces[i].sectors) <= target.to;
        });
        for (; it != by_source.end() && pieces[*it].from < end_of(target.to, target.sectors); ++it)
            out.push_back(*it);
        return out;
    };

    std::vector<std::vector<std::size_t>> waits_on(pieces.size()), blocks(pieces.size());
    std::vector<std::size_t> open(pieces.size(), 0);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (const std::size_t j : covered(pieces[i])) {
            waits_on[i].push_back(j);
            blocks[j].push_back(i);
            ++open[i];
        }

    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (open[i] == 0) ready.push(i);
    std::vector<bool> done(pieces.size(), false);
    std::size_t next_forced = 0;
    while (plan.chunks.size() < pieces.size()) {
        std::size_t i = 0;
        if (!ready.empty()) {
            i = ready.top();
            ready.pop();
            if (done[i]) continue;
        } else {
            // A ring: the first piece left goes without copies of what it covers.
            while (done[next_forced]) ++next_forced;
            i = next_forced;
        }
        MoveChunk c{pieces[i], {}};
        for (const std::size_t j : waits_on[i]) {
            const CardMove& s = pieces[j];
            const std::uint32_t first = std::max(pieces[i].to, s.from);
            const auto last =
                std::min(end_of(pieces[i].to, pieces[i].sectors), end_of(s.from, s.sectors));
            Destroyed d{first, static_cast<std::uint32_t>(last - first), std::nullopt};
            if (done[j]) d.copy_at = s.to + (first - s.from);
            c.destroys.push_back(d);
        }
        std::sort(c.destroys.begin(), c.destroys.end(),
                  [](const Destroyed& a, const Destroyed& b) { return a.first < b.first; });
        plan.chunks.push_back(std::move(c));
        done[i] = true;
        for (const std::size_t k : blocks[i])
            if (!done[k] && --open[k] == 0) ready.push(k);
    }
    plan.ok = true;
    return plan;
}

}  // namespace kadexa::catalogue
