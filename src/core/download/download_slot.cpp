// Slot answers and download plans of step 3.
#include "core/download/download_slot.h"

#include "core/download/order_replies.h"
#include "core/download/order_requests.h"

namespace kadexa::order {

SlotStep slot_step(std::optional<std::string_view> reply, bool start_failed) {
    SlotStep s;
    s.start_failed = start_failed;
    // No answer counts as a failed request: the flag set here lets the next "client full" answer
    // ask for a reset.
    if (!reply) {
        s.start_failed = true;
        return s;
    }
    switch (read_slot_reply(*reply)) {
        case SlotReply::WrongAccount:
            s.message = "User id or password error!";
            s.ask_account = true;
            break;
        case SlotReply::ServerFull:
            s.message = "Server full";
            break;
        case SlotReply::ClientFull:
            s.label = "client download full";
            s.label_red = true;
            // With the flag set, the first "full" gives reset and clears it. The caller passes the
            // cleared flag next time, so a second "full" only sets the label.
            if (start_failed) {
                s.reset = true;
                s.start_failed = false;
            }
            break;
        case SlotReply::Granted:
            s.label = "download queue well";
            s.start = true;
            break;
        // An answer that is not recognised changes nothing: no start, no text, and the flag goes
        // back as it came.
        case SlotReply::Other:
            break;
    }
    return s;
}

DownloadPlan plan_download(const std::string& folder, std::string_view line_name,
                           std::string_view primary, std::string_view fallback) {
    DownloadPlan p;
    p.url = get_http_part(line_name);
    p.fallback_url = order::fallback_url(p.url, primary, fallback);
    const std::string name = get_bracket_part(p.url);
    p.check = check_local_name(name);
    // local_path stays empty for a refused name, so no path is ever built from it.
    if (p.check == NameCheck::Ok) p.local_path = folder + "/" + name;
    return p;
}

}  // namespace kadexa::order
