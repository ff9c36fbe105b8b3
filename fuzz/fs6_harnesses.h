// Bodies of the generation-6 fuzz targets: the allocation-table reader, the directory-table
// reader, and the tree walk, table check and node operations over arbitrary tables. Shared by
// the libFuzzer entry points and the test that replays their seeds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/fs6/dir_table.h"
#include "core/fs6/nodes.h"
#include "core/fs6/table_check.h"
#include "core/fs6/tree_walk.h"
#include "core/fs6/uat_table.h"

namespace kadexa::fuzz::fs6_targets {

using namespace kadexa::fs6;

// Unlike assert, this test stays active when NDEBUG is defined, and the abort makes libFuzzer keep
// the input as a crash.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// The card size from the first two input bytes: one or two UAT units, room for data.
inline std::uint32_t card_units(const std::uint8_t* data, std::size_t size) {
    // The two bytes are read big-endian, and a shorter input counts as 0, giving 16 units. Bytes
    // 7D 10 make 32016, which wraps to 16 and gives 32 units; the largest result is 32015.
    const std::uint32_t v = size >= 2 ? (data[0] << 8 | data[1]) : 0;
    return 16 + v % 32000;
}

inline void require_walks_bounded(const Tables& t) {
    const TreeWalk w = walk_tree(t);
    // Entry 0 is the root and is not listed as a node, so a walk may return at most M - 1 nodes
    // even where the links form a cycle.
    require(w.nodes.size() < t.M(), "the walk visits more nodes than the table holds");
    std::vector<bool> seen(t.M(), false);
    for (const TreeNode& n : w.nodes) {
        // The range test has to come before seen[n.id], because an id taken from a damaged table
        // could index past the vector.
        require(n.id != 0 && n.id < t.M() && !seen[n.id], "a node walked twice or past M");
        seen[n.id] = true;
    }
    const TableCheck c = check_tables(t);
    require(c.free.count <= t.N + 1, "the free count ran past the card");
    // front() is evaluated just when the tables are not sound, so this also relies on an unsound
    // result carrying at least one finding.
    require(c.sound() || !c.findings.front().text.empty(), "a finding without text");
}

// Input: two bytes of card size, then the UAT's bytes from its start (the rest zero).
inline void uat_read_one(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t n = card_units(data, size);
    Tables t = make_tables(n);
    std::vector<std::uint8_t> image(std::size_t{t.T()} * kUnitBytes, 0);
    // The size test keeps size - 2 from wrapping around for inputs of 0 or 1 byte. Input beyond
    // the table's T units is ignored.
    if (size > 2) std::copy_n(data + 2, std::min(size - 2, image.size()), image.begin());
    for (std::uint32_t k = 0; k < t.T(); ++k) {
        const auto unit = std::span(image).subspan(std::size_t{k} * kUnitBytes, kUnitBytes);
        // Decoding a unit makes no judgement of its content: each full-sized unit with k below T
        // must be taken, and damage is left for uat_check_ok and check_tables to report.
        require(decode_uat_unit(unit, k, t.UnitAllocTable), "a whole unit is refused");
        std::vector<std::uint8_t> again(kUnitBytes);
        encode_uat_unit(t.UnitAllocTable, k, again);
        // The bytes are arbitrary, so an exact match shows that decoding and encoding lose no
        // bits, even for values a formatted table would not hold.
        require(std::equal(again.begin(), again.end(), unit.begin()), "a unit re-encodes apart");
    }
    // The two refusals are tested right at their limits: one byte too few, then T as the first
    // unit index past the end.
    require(!decode_uat_unit(std::span(image).first(kUnitBytes - 1), 0, t.UnitAllocTable),
            "a short unit is taken");
    require(!decode_uat_unit(std::span(image).first(kUnitBytes), t.T(), t.UnitAllocTable),
            "a unit past the table is taken");
    require(uat_check_ok(t.UnitAllocTable) == (uat_sum(t.UnitAllocTable) == 0 &&
                                               t.UnitAllocTable[t.layout.aligned - 2] == kMarker),
            "the check disagrees with the sum");
    initialize_directory(t);
    // The directory is fresh and the allocation table arbitrary. Copying entry 0 makes the root
    // name the same free head as the table, so the input also decides that field.
    t.root().FreeUnitHead = t.UnitAllocTable[0];
    require_walks_bounded(t);
}

// Input: two bytes of card size, then the directory table's bytes from its start.
inline void dir_read_one(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t n = std::min<std::uint32_t>(card_units(data, size), 2016);
    Tables t = make_tables(n);
    format_uat(t);
    std::vector<std::uint8_t> image(std::size_t{t.D()} * kUnitBytes, 0);
    if (size > 2) std::copy_n(data + 2, std::min(size - 2, image.size()), image.begin());
    for (std::uint32_t u = 0; u < t.D(); ++u) {
        const auto unit = std::span(image).subspan(std::size_t{u} * kUnitBytes, kUnitBytes);
        const DirUnitRead r = decode_dir_unit(unit, u, t.Dir);
        require(r != DirUnitRead::bad_size, "a whole unit is refused");
        // The test works in both directions: a bad root is reported for unit 0 exactly when
        // is_root_entry rejects it, and never for a later unit.
        require((r == DirUnitRead::bad_root) == (u == 0 && !is_root_entry(unit)),
                "root refusal disagrees with the root check");
        if (r == DirUnitRead::bad_root) return;
    }
    for (std::uint32_t e = 0; e < t.M(); ++e) {
        std::array<std::uint8_t, kEntryBytes> bytes{};
        encode_entry(t.Dir[e], bytes);
        // The comparison is between two encodings, not with the input, because the first write may
        // normalise bytes that the entry does not keep. Entry 0 has to be decoded as the root.
        KDX6_DirTable back = decode_entry(bytes, e == 0);
        std::array<std::uint8_t, kEntryBytes> again{};
        encode_entry(back, again);
        require(bytes == again, "an entry does not survive a second write");
    }
    require_walks_bounded(t);
}

// Input: two bytes of card size; then per node 7 bytes (Attr, FirstChild, NextID, ParentID
// low bytes, UnitCount) and, after the nodes, unit links; the rest drives node requests.
inline void tree_walk_one(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t n = std::min<std::uint32_t>(card_units(data, size), 416);
    Tables t = make_tables(n);
    format_uat(t);
    initialize_directory(t);
    std::size_t at = 2;
    // Once the input runs out each read gives 0, so a short seed is still a complete case. The
    // order of the calls below is the seed format; changing it gives stored seeds another meaning.
    const auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    const std::uint32_t nodes = std::min<std::uint32_t>(byte(), 64);
    for (std::uint32_t id = 1; id <= nodes; ++id) {
        KDX6_DirTable& e = t.Dir[id];
        e.Attr = byte();
        // Links range over 0 to 79 while at most 64 nodes are filled, so they can point to the
        // root, to the node itself, back to an earlier node or to an entry left as initialised.
        e.FirstChild = byte() % 80;
        e.NextID = byte() % 80;
        e.PrevID = 0;
        e.ParentID = byte() % 80;
        e.UnitCount = byte() % 8;
        e.ChildCount = byte() % 4;
        e.FirstUnit = byte();
        // Names repeat every four nodes (1 is B, 2 is C, 3 is D, 4 is A), which produces duplicate
        // siblings and lets the paths below match.
        set_name(e.Name, std::string(1, static_cast<char>('A' + id % 4)));
    }
    t.root().FirstChild = nodes > 0 ? 1 : 0;
    const std::uint32_t links = std::min<std::uint32_t>(byte(), 64);
    for (std::uint32_t i = 0; i < links; ++i) {
        const std::uint32_t u = byte() % n;
        t.UnitAllocTable[u] = byte();
    }
    require_walks_bounded(t);
    static const char* const kPaths[] = {"", "A", "B\\C", "A\\D"};
    while (at < size) {
        const std::uint8_t op = byte();
        // Soundness is taken before the request because the starting tables may already be
        // damaged, and then the operation is not expected to repair them.
        const bool sound_before = check_tables(t).sound();
        bool changed = false;
        if (op % 3 == 0) {
            changed = KDX6_Delete_Node_By_ID(t, byte() % 80) == Deleted::ok;
        } else {
            KDX6_FILE_OP req;
            // One byte picks both the operation and the path: 6 deletes, while 7 creates under A\D
            // because 7 % 4 is 3.
            req.DirPath = kPaths[op % 4];
            req.FileName = std::string(1, static_cast<char>('A' + byte() % 4));
            req.UnitCount = byte() % 6;
            req.ExistPolicy = byte() % 5;
            req.VersionNo = op;
            changed = KDX6_Create_file(t, req, 2).ok;
        }
        require_walks_bounded(t);
        // Bounded walks are required after each request, but soundness just where the tables were
        // sound before and the operation reported success.
        require(!sound_before || !changed || check_tables(t).sound(),
                "an operation broke a sound table");
    }
}

}  // namespace kadexa::fuzz::fs6_targets
