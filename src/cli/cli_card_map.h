// info --map (cli_card_map.cpp): the card map as text, one character a band of sectors with a
// legend of what each character stands for, or as JSON runs that cover the card once.
#pragma once

#include <nlohmann/json.hpp>

#include "core/catalogue/card_map.h"

namespace kadexa::cli {

// The map drawn in lines of 64 bands, each line led by its first sector, then the legend.
void print_card_map(const catalogue::CardMap& map);

// {sectors, runs: [{start, sectors, slot | chain, kind, name}], moves: [{from, to, sectors}]}.
[[nodiscard]] nlohmann::ordered_json card_map_json(const catalogue::CardMap& map);

}  // namespace kadexa::cli
