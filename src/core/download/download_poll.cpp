// The download list's poll: every 3 seconds each ordered serial's record is read, its row
// refreshed and its order moved on by the step its status calls for.
#include <charconv>

#include "core/download/account_prompt.h"
#include "core/download/download_list_state.h"
#include "core/download/download_list_text.h"
#include "core/download/order_network.h"
#include "core/download/order_paths.h"
#include "core/download/order_record.h"
#include "core/download/order_record_file.h"
#include "core/download/order_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr std::uint32_t kLime = 0x00FF00, kYellow = 0xFFFF00;
constexpr const char* kNoAccount = "no account";

// The whole text must be a number: "12" gives 12, while "12x", an empty text or an overflow gives
// 0. progress_text then leaves out the percentage, which also avoids a division by 0.
long long number_of(const std::string& text) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc{} && end == text.data() + text.size() ? v : 0;
}

void no_order(TForm_MAIN& f, int row) {
    f.StringGrid1.set_cell(2, row, f.Msg_B(9));
    f.StringGrid1.set_cell(4, row, f.Msg_B(7));
}

void show_thread_progress(TForm_MAIN& f) {
    const std::lock_guard hold(f.download_list().Thread_Lock);
    f.Label_debug_info4.caption =
        f.download_list().Download_Thread
            ? dl::thread_progress_text(f.download_list().Download_Thread->Position.load(),
                                       f.download_list().Download_Thread->Total_Size.load())
            : "--/--";
}

// One serial's row: its record walked line by line, the status line deciding the step.
void refresh_row(TForm_MAIN& f, int row, const std::string& serial) {
    StringGrid& g = f.StringGrid1;
    order::RecordLines lines;
    const order::RecordRead read =
        order::read_record_file(order::record_path(f.Program_Dir, serial), lines);
    if (read == order::RecordRead::Missing) return no_order(f, row);
    if (read == order::RecordRead::Unreadable) Order_Message(f, "file exception 1");
    const std::string date = order::record_value(lines, "Date").value_or("");
    const auto at = [&](const std::string& text) { return text + "(" + date + ")"; };
    bool has_status = false;
    for (const std::string& line : lines) {
        const order::RecordLine l = order::split_record_line(line);
        if (l.name == "Percent") g.set_cell(3, row, line);
        if (l.name != "Status") continue;
        has_status = true;
        const std::string& s = l.value;
        g.set_cell(2, row, at(s));
        if (s == "2") {
            g.set_cell(4, row, "Program");
        } else if (s == order::kStatusAccepted) {
            g.set_cell(2, row, at(f.Msg_B(16)));
            g.set_cell(3, row, "");
            g.set_cell(4, row, f.Msg_B(21));
            // The next steps ask the order server in the account's name: without one they wait.
            if (!Has_Account(f)) {
                g.set_cell(4, row, kNoAccount);
                continue;
            }
            f.kill_old_software(serial);
            f.orders().Current_Order_No = order::record_value(lines, "Order_NO").value_or("");
            f.download_step2_get_file_list(serial, f.orders().Current_Order_No);
        } else if (s == order::kStatusDownloading) {
            g.set_cell(2, row, at(f.Msg_B(17)));
            if (!Has_Account(f)) {
                g.set_cell(4, row, kNoAccount);
                return;
            }
            f.download_step3_download_file(serial, "");
            const long long total =
                number_of(order::record_value(lines, "totalfiles").value_or(""));
            g.set_cell(3, row, dl::progress_text(f.download_list().Files_Done_Count, total));
            g.set_cell(4, row,
                       f.Msg_B(17) + "...(" + std::to_string(f.clock.now_ms() % 1000) + ")");
            show_thread_progress(f);
            return;
        } else if (s == order::kStatusFinished) {
            g.set_cell(2, row, at(f.Msg_B(18)));
            const std::string total = order::record_value(lines, "totalfiles").value_or("");
            // A file whose name was refused was never fetched: the order is not whole.
            const std::size_t refused = order::file_urls_in_state(lines, order::kRefused).size();
            g.set_cell(
                3, row,
                refused == 0
                    ? total + "/" + total + "(100%)"
                    : dl::progress_text(static_cast<long long>(
                                            order::file_urls_in_state(lines, order::kDone).size()),
                                        number_of(total)) +
                          " " + std::to_string(refused) + " refused");
            g.set_cell(4, row, f.Msg_B(20));
        } else if (s == order::kStatusProgramOk) {
            g.set_cell(2, row, at(f.Msg_B(19)));
            g.set_cell(3, row, "");
            g.set_cell(4, row, f.Msg_B(7));
        }
    }
    if (!has_status) no_order(f, row);
}

}  // namespace

void TForm_MAIN::Timer_downloadTimer() {
    // Without a network there is nothing to poll; during a device operation the pass waits
    // for the next period, as its requests would hold up the exchange.
    if (!Closing && (orders().IdHTTP1 == nullptr || Operation_Busy)) return;
    Timer_download.set_enabled(false);
    if (Closing) return;
    Timer_download.set_interval(3000);
    Label_debug_info1.caption = Msg_B(24);
    Label_debug_info1.colour = kLime;
    // The pause of the original poll; nothing else runs meanwhile.
    clock.wait({}, 500);
    check_download_status();
    Timer_download.set_enabled(true);
    Label_debug_info1.colour = kYellow;
}

void TForm_MAIN::check_download_status() {
    download_list().Files_Done_Count = 0;
    if (User_ID.empty() || User_Password.empty()) Ask_Account(*this);
    StringGrid& g = StringGrid1;
    for (int c = 1; c <= 4; ++c) g.set_cell(c, 0, Msg_B(static_cast<std::size_t>(2 + c)));
    int row = 0;
    for (const std::string& value : Settings_List.Values("KDX_NO")) {
        ++row;
        if (g.row_count < row + 2) g.row_count = row + 2;
        const std::string serial = order::serial_of_setting(value);
        g.set_cell(1, row, serial);
        if (!order::normal_serial(serial)) {
            no_order(*this, row);
            continue;
        }
        refresh_row(*this, row, serial);
    }
    g.set_cell(1, row + 1, Msg_B(7));
    g.set_cell(4, row + 1, Msg_B(8));
}

}  // namespace kadexa
