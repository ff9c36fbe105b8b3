// Where the start-up set lives on the connected tool, and reading it back from there: the
// system space of generation VI, the physical sectors from U - 32 of generation V.
// Example: if (auto got = factory::read_startup_area(f, 14)) compare(*got, set);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::factory {

// The first physical sector of the start-up set on generation V with unit_count units.
constexpr std::uint32_t startup_first_sector(std::uint32_t unit_count) {
    return unit_count - 32;
}

// Generation V: why the set may not be written there (the card's own mapping reaches into its
// sectors, named by item, or the card's table could not be read), else nothing.
[[nodiscard]] std::optional<std::string> logo_refusal(TForm_MAIN& f);

// The set's sectors as the tool holds them, sector by sector; nothing when a read fails or the
// tool is neither V nor VI.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> read_startup_area(TForm_MAIN& f,
                                                                         std::uint32_t sectors);

}  // namespace kadexa::factory
