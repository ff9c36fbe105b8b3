// Step 3: the record scanned for the next file, a download slot asked for, and the download
// thread started for it.
#include <charconv>
#include <ctime>
#include <filesystem>

#include "core/download/account_prompt.h"
#include "core/download/download_list_state.h"
#include "core/download/download_slot.h"
#include "core/download/order_network.h"
#include "core/download/order_paths.h"
#include "core/download/order_record_file.h"
#include "core/download/order_state.h"
#include "core/download/unzip_file.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr std::uint32_t kLabelRed = 0xFF0000, kLabelBlue = 0x0000FF;

// An absent setting, 0, or text that is not wholly a number falls back to the default, so 0 cannot
// be used to mean "no limit".
std::uint64_t unzip_limit(const TForm_MAIN& f) {
    const std::string text = f.Settings_List.Value(kUnzipLimitKey);
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc{} && end == text.data() + text.size() && v > 0 ? v
                                                                          : dl::kDefaultUnzipLimit;
}

void start_thread(TForm_MAIN& f, const std::string& line_name, const order::DownloadPlan& plan,
                  const std::string& record) {
    std::unique_ptr<HttpClient> client = f.orders().Make_Http ? f.orders().Make_Http() : nullptr;
    if (!client) return;
    ThreadInbox& inbox = *f.download_list().Download_Inbox;
    auto thread = std::make_unique<TMyThread>(
        std::move(client), [&inbox](std::function<void()> task) { inbox.post(std::move(task)); });
    thread->URL = line_name;
    thread->Fallback_URL = plan.fallback_url;
    thread->End_URL = order::slot_release_request(f.orders().Order_Server, Order_Account(f));
    thread->Local_Path = plan.local_path;
    thread->Info_Path = record;
    thread->Trace_Dir = f.Program_Dir;
    thread->Unzip_Limit = unzip_limit(f);
    thread->Record_Lock = &f.orders().Record_Lock;
    thread->Show_Message = [&f](const std::string& text) { Order_Message(f, text); };
    thread->Show_Stall = [&f](const std::string& text) { f.Label_debug_info3.caption = text; };
    TMyThread* started = thread.get();
    thread->OnTerminate = [&f, started] { f.AThreadTerminate(started); };
    {
        const std::lock_guard hold(f.download_list().Thread_Lock);
        f.download_list().Download_Thread = std::move(thread);
        f.download_list().Watch_Position = 0;
    }
    f.download_list().Last_Started_URL = line_name;
    started->Start();
    f.Timer_download_check.set_enabled(true);
}

bool finish_order(TForm_MAIN& f, const std::string& record) {
    return order::change_record(f.orders().Record_Lock, record, [](order::RecordLines& l) {
               order::set_record_value(l, "Status", order::kStatusFinished);
               order::set_record_value(l, "Date", order::record_date(std::time(nullptr)));
               return true;
           }) == order::RecordChange::Written;
}

}  // namespace

void TForm_MAIN::download_step3_download_file(const std::string& serial, const std::string&) {
    download_list().Files_Done_Count = 0;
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
    const order::RecordScan scan = order::scan_record(lines, download_list().Last_Started_URL);
    download_list().Files_Done_Count = static_cast<int>(scan.done);
    if (scan.busy) return;
    if (!scan.next_url) {
        if (!finish_order(*this, record)) Order_Message(*this, "file except 2!");
        return;
    }
    {
        const std::lock_guard hold(download_list().Thread_Lock);
        if (download_list().Download_Thread) return;
    }

    const std::string folder = order::order_folder(Program_Dir, serial);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The record may have been written by anyone: a name leading out of the folder is not used.
    const order::DownloadPlan plan = order::plan_download(
        folder, *scan.next_url, orders().Download_Server, orders().Fallback_Server);
    if (plan.check != order::NameCheck::Ok) return;

    const auto reply =
        Order_Server_Get(*this, order::slot_request(orders().Order_Server, Order_Account(*this)));
    download_UI_network_status("3.", reply.has_value());
    const order::SlotStep step = order::slot_step(reply, download_list().Start_Failed == 1);
    download_list().Start_Failed = step.start_failed ? 1 : 0;
    if (!step.label.empty()) {
        Label_debug_info2.caption = step.label;
        Label_debug_info2.colour = step.label_red ? kLabelRed : kLabelBlue;
    }
    if (!step.message.empty()) Order_Message(*this, step.message);
    if (step.ask_account) Ask_Account(*this);
    if (step.reset) Order_Clean_Count();
    if (step.start) start_thread(*this, *scan.next_url, plan, record);
}

}  // namespace kadexa
