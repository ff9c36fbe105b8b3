// Step 3: the record scanned for the next file, a download slot asked for, and the download
// thread started for it.
#include <charconv>
#include <ctime>
#include <filesystem>

#include "core/download/file_list.h"
#include "core/download/order_network.h"
#include "core/download/order_paths.h"
#include "core/download/order_record_file.h"
#include "core/download/order_replies.h"
#include "core/download/unzip_file.h"
#include "core/tform_main.h"

namespace kadexa {

namespace {

constexpr std::uint32_t kLabelRed = 0xFF0000, kLabelBlue = 0x0000FF;

std::uint64_t unzip_limit(const TForm_MAIN& f) {
    const std::string text = f.Settings_List.Value(kUnzipLimitKey);
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc{} && end == text.data() + text.size() && v > 0 ? v
                                                                          : dl::kDefaultUnzipLimit;
}

void start_thread(TForm_MAIN& f, const std::string& url, const std::string& local_path,
                  const std::string& record) {
    if (!f.Make_Http) return;
    std::unique_ptr<HttpClient> client = f.Make_Http();
    if (!client) return;
    ThreadInbox& inbox = *f.Download_Inbox;
    auto thread = std::make_unique<TMyThread>(
        std::move(client), [&inbox](std::function<void()> task) { inbox.post(std::move(task)); });
    thread->URL = url;
    thread->Fallback_URL = order::fallback_url(url, f.Download_Server, f.Fallback_Server);
    thread->End_URL = order::slot_release_request(f.Order_Server, Order_Account(f));
    thread->Local_Path = local_path;
    thread->Info_Path = record;
    thread->Trace_Dir = f.Program_Dir;
    thread->Unzip_Limit = unzip_limit(f);
    thread->Record_Lock = &f.Record_Lock;
    thread->Show_Message = [&f](const std::string& text) { Order_Message(f, text); };
    thread->Show_Stall = [&f](const std::string& text) { f.Label_debug_info3.caption = text; };
    TMyThread* started = thread.get();
    thread->OnTerminate = [&f, started] { f.AThreadTerminate(started); };
    {
        const std::lock_guard hold(f.Thread_Lock);
        f.Download_Thread = std::move(thread);
        f.Watch_Position = 0;
    }
    f.Last_Started_URL = url;
    started->Start();
    f.Timer_download_check.set_enabled(true);
}

}  // namespace

void TForm_MAIN::download_step3_download_file(const std::string& serial, const std::string&) {
    Files_Done_Count = 0;
    if (!order::normal_serial(serial)) return;
    const std::string record = order::record_path(Program_Dir, serial);
    order::RecordLines lines;
    switch (order::read_record_file(record, lines)) {
        case order::RecordRead::Missing:
            Order_Message(*this, "file not exist!!!");
            return;
        case order::RecordRead::Unreadable:
            Order_Message(*this, "file except 2!");
            return;
        case order::RecordRead::Ok:
            break;
    }
    const order::RecordScan scan = order::scan_record(lines, Last_Started_URL);
    Files_Done_Count = static_cast<int>(scan.done);
    if (scan.busy) return;
    if (!scan.next_url) {
        const auto changed = order::change_record(Record_Lock, record, [](order::RecordLines& l) {
            order::set_record_value(l, "Status", order::kStatusFinished);
            order::set_record_value(l, "Date", order::record_date(std::time(nullptr)));
            return true;
        });
        if (changed != order::RecordChange::Written) Order_Message(*this, "file except 2!");
        return;
    }
    {
        const std::lock_guard hold(Thread_Lock);
        if (Download_Thread) return;
    }

    const std::string folder = order::order_folder(Program_Dir, serial);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string url = get_http_part(*scan.next_url);
    const std::string name = get_bracket_part(url);
    // The record may have been written by anyone: a name leading out of the folder is not used.
    if (order::check_local_name(name) != order::NameCheck::Ok) return;
    const std::string local_path = folder + "/" + name;

    const auto reply = Order_Server_Get(*this, order::slot_request(Order_Server, Order_Account(*this)));
    if (!reply) {
        download_UI_network_status("3.", false);
        Start_Failed = 1;
        return;
    }
    download_UI_network_status("3.", true);
    switch (order::read_slot_reply(*reply)) {
        case order::SlotReply::WrongAccount:
            Order_Message(*this, "User id or password error!");
            AutoUpdate_input_ID_PSWD();
            return;
        case order::SlotReply::ServerFull:
            Order_Message(*this, "Server full");
            return;
        case order::SlotReply::ClientFull:
            Label_debug_info2.caption = "client download full";
            Label_debug_info2.colour = kLabelRed;
            if (Start_Failed == 1) {
                Order_Clean_Count();
                Start_Failed = 0;
            }
            return;
        case order::SlotReply::Granted:
            Label_debug_info2.caption = "download queue well";
            Label_debug_info2.colour = kLabelBlue;
            start_thread(*this, *scan.next_url, local_path, record);
            return;
        case order::SlotReply::Other:
            return;
    }
}

}  // namespace kadexa
