// Building and reading order records.
#include "core/download/order_record.h"

#include "core/download/file_list.h"

namespace kadexa::order {

RecordLine split_record_line(std::string_view line) {
    const bool file_line = line.find("http:") != std::string_view::npos;
    const std::size_t at = file_line ? line.rfind('=') : line.find('=');
    if (at == std::string_view::npos) return {std::string(line), {}};
    return {std::string(line.substr(0, at)), std::string(line.substr(at + 1))};
}

// nullopt means no such name; a name with nothing after it gives an empty string. Of duplicates
// the first counts, the same one set_record_value changes.
std::optional<std::string> record_value(const RecordLines& lines, std::string_view name) {
    for (const std::string& line : lines) {
        RecordLine l = split_record_line(line);
        if (l.name == name) return std::move(l.value);
    }
    return std::nullopt;
}

void set_record_value(RecordLines& lines, std::string_view name, std::string_view value) {
    for (std::string& line : lines) {
        if (split_record_line(line).name == name) {
            // Replaced in place, so the order of the lines holds; a new name goes to the end.
            line = std::string(name) + "=" + std::string(value);
            return;
        }
    }
    lines.push_back(std::string(name) + "=" + std::string(value));
}

std::string record_date(std::time_t when) {
    std::tm local{};
    // The reentrant form, as record dates may be wanted on more than one thread.
    localtime_r(&when, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(text, n);
}

RecordLines accepted_record(std::string_view order_no, std::string_view date) {
    return {"Status=" + std::string(kStatusAccepted), "Order_NO=" + std::string(order_no),
            "Date=" + std::string(date)};
}

DownloadingRecord downloading_record(const std::vector<std::string>& urls, std::string_view date) {
    DownloadingRecord r;
    // The zero holds the second line for the count, which is known only after the loop; the later
    // set_record_value fills it in place, while Date is added at the end.
    r.lines = {"Status=" + std::string(kStatusDownloading), "totalfiles=0"};
    for (const std::string& url : urls) {
        const NameCheck check = check_local_name(get_bracket_part(url));
        if (check != NameCheck::Ok) r.refused.push_back({url, std::string(name_check_text(check))});
        // A refused address keeps its line and is counted, so three addresses with one refused
        // give totalfiles=3 and one entry in r.refused.
        r.lines.push_back(url + "=" + std::string(check == NameCheck::Ok ? kToFetch : kRefused));
        ++r.total;
    }
    set_record_value(r.lines, "totalfiles", std::to_string(r.total));
    set_record_value(r.lines, "Date", date);
    return r;
}

// Picks the next file in rotation. With A, B and C all to fetch and B started last, resume_at
// becomes 2 and C is next; after C it becomes 3, past the end, and the choice returns to A.
RecordScan scan_record(const RecordLines& lines, std::string_view last_started) {
    RecordScan scan;
    std::vector<std::string> to_fetch;
    std::size_t resume_at = 0;  // index in to_fetch of the first "0" after last_started
    bool seen_last = false;
    for (const std::string& line : lines) {
        RecordLine l = split_record_line(line);
        // Status, Date and the other lines without an address are not files.
        if (get_http_part(l.name).empty()) continue;
        if (!last_started.empty() && l.name == last_started) {
            seen_last = true;
            // Right when the last file is no longer to be fetched: the next one pushed takes this
            // index.
            resume_at = to_fetch.size();
        }
        if (l.value == kBusy) scan.busy = true;
        if (l.value == kDone) ++scan.done;
        // A name that would leave the order folder is never fetched, even in a record
        // written before such lines were marked refused.
        if (l.value == kToFetch && check_local_name(get_bracket_part(l.name)) == NameCheck::Ok) {
            // The last file is still to be fetched and is about to take index size(), so the start
            // moves one beyond it and other files get their turn. The name is compared before the
            // move below empties it.
            if (seen_last && l.name == last_started) resume_at = to_fetch.size() + 1;
            to_fetch.push_back(std::move(l.name));
        }
    }
    // While a file is busy no next one is named; done and busy are filled in all the same.
    if (scan.busy || to_fetch.empty()) return scan;
    scan.next_url = to_fetch[resume_at < to_fetch.size() ? resume_at : 0];
    return scan;
}

std::vector<std::string> file_urls_in_state(const RecordLines& lines, std::string_view state) {
    std::vector<std::string> urls;
    for (const std::string& line : lines) {
        RecordLine l = split_record_line(line);
        if (!get_http_part(l.name).empty() && l.value == state) urls.push_back(std::move(l.name));
    }
    return urls;
}

std::string record_text(const RecordLines& lines) {
    std::string text;
    // The last line gets its CR LF too, and an empty record gives an empty text.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace kadexa::order
