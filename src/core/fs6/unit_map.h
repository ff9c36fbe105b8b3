// The card map of a generation-6 card: the directory table, the allocation table, each
// file's unit chain (a run per stretch of adjacent units), the free chain and lost units.
// Example: catalogue::CardMap m = unit_map(f.KDX6_Tables); m.runs[0].kind == MapKind::Catalogue
#pragma once

#include "core/catalogue/card_map.h"
#include "core/fs6/fs6_tables.h"

namespace kadexa::fs6 {

// Chains are walked for their unit count at most and never past the card, so a broken table
// maps what it can: a unit two chains hold is a conflict, a data unit no chain holds is lost.
// A file whose data are still to be programmed is planned; the "SYSTEM" file is the system.
[[nodiscard]] catalogue::CardMap unit_map(const Tables& t);

}  // namespace kadexa::fs6
