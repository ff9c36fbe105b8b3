// The generation-6 directory table on the card: 256 bytes per node in the format of its kind,
// 256 nodes per unit, and the formatted table. Pure; readers check every size.
// Example: Tables t = make_tables(32768); initialize_directory(t);
//          std::vector<std::uint8_t> image; encode_dir_table(t, image).size() == 12
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/fs6/fs6_tables.h"

namespace kadexa::fs6 {

// The node's 256 bytes; every byte its kind does not carry is 0.
void encode_entry(const KDX6_DirTable& e, std::span<std::uint8_t> out);

// A node from its 256 bytes, keeping what its kind carries; root says it is entry 0. Any
// other node of kind 3 comes back cleared.
KDX6_DirTable decode_entry(std::span<const std::uint8_t> in, bool root);

// Whether 256 bytes are a root: Attr 7 and the marker.
bool is_root_entry(std::span<const std::uint8_t> in);

enum class DirUnitRead { ok, bad_size, bad_root };

// Directory unit u into its nodes (those past the table are left out); unit 0 must start
// with a root.
DirUnitRead decode_dir_unit(std::span<const std::uint8_t> unit, std::uint32_t u,
                            std::vector<KDX6_DirTable>& dir);

// The formatted table: the root, the hidden "SYSTEM" file with no units, every other node on
// the free-entry list in index order; every node dirty.
void initialize_directory(Tables& t);

// All D units into image (zero where no node lies); returns the units holding a changed
// node, in increasing order, and clears the dirty flags and SourceSector of every node.
std::vector<std::uint32_t> encode_dir_table(Tables& t, std::vector<std::uint8_t>& image);

}  // namespace kadexa::fs6
