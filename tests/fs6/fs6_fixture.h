// Formatted in-memory generation-6 tables for the pure tests.
#pragma once

#include "core/fs6/dir_table.h"
#include "core/fs6/uat_table.h"

namespace kadexa::fs6::test {

// A small card (4 directory units, 1 UAT unit) unless told otherwise.
inline Tables formatted(std::uint32_t n = 64) {
    Tables t = make_tables(n);
    format_uat(t);
    initialize_directory(t);
    return t;
}

}  // namespace kadexa::fs6::test
