// The exchange with the customer-records program: where its folder and program are, the
// request texts, and reading its answer. Pure.
// Example: std::string req = insert_request(id, "20261221", path, ""); auto info =
// parse_customer(t);
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kadexa::ui {

// Lines 1 to 5 of the answer; the first is the customer's identifier.
using TCustomerInfo = std::array<std::string, 5>;

struct CrmPlaces {
    std::string folder;    // ends with "/"
    std::string program;   // run with no arguments, in folder
    std::string exchange;  // the pictures on their way: folder + "KDX/"
    std::string request() const { return folder + "CRMREQ.txt"; }
    std::string answer() const { return folder + "CRMOUT.txt"; }
};

// The settings "crm_dir" and "crm_program"; empty ones default to data_dir + "CRM/" and the
// folder's "CRM".
[[nodiscard]] CrmPlaces crm_places(const std::string& data_dir, const std::string& crm_dir,
                                   const std::string& crm_program);

[[nodiscard]] std::string customer_request();
// "2", the customer, the customer and the date, the picture, the note (empty from a print run).
[[nodiscard]] std::string insert_request(const std::string& customer, const std::string& yyyymmdd,
                                         const std::string& path, const std::string& note);
[[nodiscard]] std::string end_request(const std::string& customer);

// The answer's first five lines (carriage returns dropped); nothing when it has no line.
[[nodiscard]] std::optional<TCustomerInfo> parse_customer(std::string_view answer);

}  // namespace kadexa::ui
