// The sending and sector helpers the device files share: framed and raw commands, data
// packets, a sector's record and source block, the bulk read and packet send of III-VI.
// Example: if (!Send_Framed(f, {0x81, protocol::kPresence}, 0, total_ms, try_ms)) return false;
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "core/device/device_state.h"
#include "core/device/sector_io.h"

namespace kadexa {

class TForm_MAIN;

// packet exchanged through the link, framed, as Send_Package does.
bool Send_Framed(TForm_MAIN& f, std::initializer_list<std::uint8_t> packet, int mode, int total_ms,
                 int try_ms);
// Generations I-II: selects sector s (generation I also its second chip half).
bool KDX1_2_Select_Sector(TForm_MAIN& f, std::uint8_t s);
// bytes (cut to a command buffer) sent raw through the link, as Send_Package_KDX3 does.
bool Send_Raw(TForm_MAIN& f, const std::vector<std::uint8_t>& bytes, int total_ms, int try_ms);
// One 4096-byte packet of data, answered.
bool Send_Data_Packet(TForm_MAIN& f, const std::uint8_t* data, int total_ms, int try_ms);
// The sector's record of Sector_Table; an empty record past its end.
SectorRecord Sector_Record(const TForm_MAIN& f, std::uint32_t sector);
// The 64 KB a sector is programmed from: Card_Image at the sector's own place, or
// Load_Image at the source index of its record.
std::vector<std::uint8_t> Sector_Source_Block(const TForm_MAIN& f, std::uint32_t sector,
                                              bool from_card);
// Up to three erases of s; fault kEraseFailed when all fail.
bool Erase_Before_Program(TForm_MAIN& f, std::uint32_t s);
// A read's end at the doors: the block stays in Bulk_Stream for the callers that look there,
// the detail line is cleared and a bulk read (III-VI) counts in the card's read speed.
bool Took_Block(TForm_MAIN& f, const std::optional<device::Block>& block, std::uint64_t start);
// The 16 packets of block; on failure failed_offset is the byte offset of the packet lost.
bool Send_Sector_Packets(TForm_MAIN& f, const std::vector<std::uint8_t>& block, int total_ms,
                         int try_ms, std::uint32_t& failed_offset);
// Generations III-V: the erase of the 128 KB pair that holds sector value; its partner is read
// proven and written back, and listed for take_written_back.
bool KDX3_Erase_Pair(TForm_MAIN& f, std::uint32_t value);
// The sectors written back since the last call, each with the data it was written from.
std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> take_written_back(TForm_MAIN& f);

}  // namespace kadexa
