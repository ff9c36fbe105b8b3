// Step 3's decisions that need no network: what the answer to a slot request leads to, and
// the addresses and local path of the file a granted slot fetches.
// Example: SlotStep s = slot_step(body, Start_Failed); if (s.reset) send(slot_reset_request(..));
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/download/file_list.h"

namespace kadexa::order {

struct SlotStep {
    bool start = false;         // "ok": the download thread starts
    bool reset = false;         // the slot reset is sent now
    bool start_failed = false;  // Start_Failed afterwards
    bool ask_account = false;   // the account prompt runs
    std::string message;        // a box to show; empty: none
    std::string label;          // Label_debug_info2's text; empty: left as it is
    bool label_red = false;     // red, else blue
};

// reply: the body, or nullopt after a network error. A "full" answer after a failed request
// resets the slots once; the next "full" finds Start_Failed clear and sends none.
SlotStep slot_step(std::optional<std::string_view> reply, bool start_failed);

// What the download thread is given for one file line.
struct DownloadPlan {
    NameCheck check = NameCheck::NoName;  // anything but Ok: no download
    std::string url, fallback_url;
    std::string local_path;  // folder + "/" + the file's name, when check is Ok
};
// folder: the order folder without a trailing "/"; primary and fallback: the download servers
// as the settings name them.
DownloadPlan plan_download(const std::string& folder, std::string_view line_name,
                           std::string_view primary, std::string_view fallback);

}  // namespace kadexa::order
