// The customer-records program's places, requests and answer.
#include "core/ui/print_crm.h"

namespace kadexa::ui {

CrmPlaces crm_places(const std::string& data_dir, const std::string& crm_dir,
                     const std::string& crm_program) {
    CrmPlaces p;
    p.folder = crm_dir.empty() ? data_dir + "CRM/" : crm_dir;
    // back() needs a non-empty folder, which both branches above give. The slash matters because
    // the other paths are made by plain appending: "/srv/crm" becomes "/srv/crm/".
    if (p.folder.back() != '/') p.folder += '/';
    p.program = crm_program.empty() ? p.folder + "CRM" : crm_program;
    p.exchange = p.folder + "KDX/";
    return p;
}

std::string customer_request() {
    return "1\n";
}

std::string insert_request(const std::string& customer, const std::string& yyyymmdd,
                           const std::string& path, const std::string& note) {
    // Customer and date share the third line without a separator: "C7" and "20261221" give
    // "C720261221".
    return "2\n" + customer + "\n" + customer + yyyymmdd + "\n" + path + "\n" + note + "\n";
}

std::string end_request(const std::string& customer) {
    return "3\n" + customer + "\n";
}

std::optional<TCustomerInfo> parse_customer(std::string_view answer) {
    if (answer.empty()) return std::nullopt;
    TCustomerInfo info;
    std::size_t at = 0;
    for (std::string& line : info) {
        // Lines the answer lacks stay empty strings: "A\r\nB" gives "A", "B" and three empty
        // fields, still a result.
        if (at >= answer.size()) break;
        std::size_t end = answer.find('\n', at);
        if (end == std::string_view::npos) end = answer.size();
        for (const char c : answer.substr(at, end - at))
            if (c != '\r') line += c;
        at = end + 1;
    }
    return info;
}

}  // namespace kadexa::ui
