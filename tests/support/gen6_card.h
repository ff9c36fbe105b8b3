// A generation-VI simulated card carrying a freshly formatted file system, as one leaves the
// factory; built with the pure table formats.
// Example: SimPeer& card = f.card("COM1", 6, config); test::format_gen6(card.cartridge());
#pragma once

#include <string>
#include <vector>

#include "core/fs6/dir_table.h"
#include "core/fs6/uat_table.h"
#include "sim/cartridge.h"
#include "sim/image_file.h"

namespace kadexa::test {

// The tables of a formatted card of units units.
inline fs6::Tables formatted_gen6_tables(std::uint32_t units) {
    fs6::Tables t = fs6::make_tables(units);
    fs6::format_uat(t);
    fs6::initialize_directory(t);
    return t;
}

// Writes the tables into the card's flash; the card's own unit count unless told.
inline void format_gen6(sim::Cartridge& card, fs6::Tables t) {
    std::vector<std::uint8_t> unit(fs6::kUnitBytes);
    for (std::uint32_t k = 0; k < t.T(); ++k) {
        fs6::encode_uat_unit(t.UnitAllocTable, k, unit);
        card.flash().replace(t.N - t.T() + k, 0, unit);
    }
    std::vector<std::uint8_t> image;
    fs6::encode_dir_table(t, image);
    for (std::uint32_t u = 0; u < t.D(); ++u)
        card.flash().replace(
            u, 0, std::span(image).subspan(std::size_t{u} * fs6::kUnitBytes, fs6::kUnitBytes));
}

inline void format_gen6(sim::Cartridge& card) {
    format_gen6(card, formatted_gen6_tables(static_cast<std::uint32_t>(card.geometry().sectors)));
}

// The tables written into a fresh generation-VI image file of kadexa-sim; false when the file
// could not be made.
inline bool write_gen6_image(const std::string& path, fs6::Tables t) {
    sim::SparseStore store;
    sim::ImageOpen open = sim::ImageFile::open(
        path, 6, store, [](sim::BlockKey) { return true; }, [](const std::string&) {});
    if (!open.file) return false;
    std::vector<std::uint8_t> unit(fs6::kUnitBytes);
    for (std::uint32_t k = 0; k < t.T(); ++k) {
        fs6::encode_uat_unit(t.UnitAllocTable, k, unit);
        open.file->write(t.N - t.T() + k, 0, unit);
    }
    std::vector<std::uint8_t> image;
    fs6::encode_dir_table(t, image);
    for (std::uint32_t u = 0; u < t.D(); ++u)
        open.file->write(
            u, 0, std::span(image).subspan(std::size_t{u} * fs6::kUnitBytes, fs6::kUnitBytes));
    return true;
}

}  // namespace kadexa::test
