// The card's catalogue as the end-to-end tests read it from kadexa-cli list --json: the whole
// listing of the card on a port, and one entry of it by name.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "device_e2e.h"

namespace kadexa::e2e {

// The listing; empty, with the failure recorded, when list did not succeed.
inline nlohmann::json list_json(const std::string& port) {
    const CliResult r = run_cli({"list", "--json", "--port", port}, {}, 60000);
    EXPECT_EQ(r.rc, 0) << r.err;
    return r.rc == 0 ? nlohmann::json::parse(r.out) : nlohmann::json{};
}

// The entry named name in list's catalogue; null when there is none.
inline const nlohmann::json* entry_named(const nlohmann::json& list, const std::string& name) {
    for (const nlohmann::json& e : list["catalogue"])
        if (e["name"] == name) return &e;
    return nullptr;
}

}  // namespace kadexa::e2e
