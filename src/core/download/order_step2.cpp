// Step 2: the old download folder kept under a backup name, and the order's file list made
// into the record.
#include <ctime>
#include <filesystem>

#include "core/app/atomic_file.h"
#include "core/download/account_prompt.h"
#include "core/download/file_list.h"
#include "core/download/order_network.h"
#include "core/download/order_paths.h"
#include "core/download/order_record_file.h"
#include "core/download/order_replies.h"
#include "core/download/order_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace fs = std::filesystem;

namespace {

// Prepares an order's download in two independent parts: kill_old_software moves an existing
// folder aside, and download_step2_get_file_list fetches the list and writes it as the record. The
// fetch goes through download_get_order_list, which shows its own messages and hands back the raw
// body, or this text when no body came. The caller must therefore test for this text before it
// classifies the reply.
constexpr const char* kExcept = "except";

// symlink_status does not follow links, so a dangling link still counts as a name in use. With the
// error_code nothing is thrown.
bool exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

void TForm_MAIN::kill_old_software(const std::string& serial) {
    // serial becomes part of a path that is renamed, so one that normal_serial refuses stops here.
    if (!order::normal_serial(serial)) return;
    const std::string folder = order::order_folder(Program_Dir, serial);
    if (!exists(folder)) return;
    std::error_code ec;
    // The latest backup is always bk0; an older bk0 moves to the first free number. With bk0 and
    // bk1 present, bk0 becomes bk2 and then the folder becomes bk0.
    const std::string newest = folder + "bk0";
    if (exists(newest)) {
        unsigned n = 1;
        while (exists(folder + "bk" + std::to_string(n))) ++n;
        fs::rename(newest, folder + "bk" + std::to_string(n), ec);
        // While bk0 is still in place the folder must not be renamed onto it, so the folder keeps
        // its name.
        if (ec) return;
    }
    fs::rename(folder, newest, ec);
}

std::string TForm_MAIN::download_get_order_list(const std::string& ID, const std::string& password,
                                                const std::string& order_no) {
    const auto body = Order_Server_Get(
        *this, order::file_list_request(orders().Order_Server, {ID, password}, order_no));
    if (!body) {
        download_UI_network_status("2.", false);
        return kExcept;
    }
    download_UI_network_status("2.", true);
    switch (order::read_list_reply(*body)) {
        case order::ListReply::WrongAccount:
            Order_Message(*this, "User id or password error!!!");
            Ask_Account(*this);
            break;
        case order::ListReply::EmptyOrder:
            Order_Message(*this, "There is no this order(number" + order_no + ")!!!");
            break;
        case order::ListReply::EmptyItem:
        case order::ListReply::FileList:
            break;
    }
    return *body;
}

void TForm_MAIN::download_step2_get_file_list(const std::string& serial,
                                              const std::string& order_no) {
    if (!order::normal_serial(serial)) return;
    const std::string reply = download_get_order_list(User_ID, User_Password, order_no);
    orders().Order_File_List = order::split_lines(reply);
    if (reply == kExcept || order::read_list_reply(reply) != order::ListReply::FileList) return;

    const order::DownloadingRecord record =
        order::downloading_record(order::file_urls(reply), order::record_date(std::time(nullptr)));
    (void)write_file_atomically(
        Program_Dir + "debug.txt",
        std::span(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()));
    if (order::replace_record(orders().Record_Lock, order::record_path(Program_Dir, serial),
                              record.lines) != order::RecordChange::Written)
        Order_Message(*this, "file exception 6!!!");
    // Said once, when the list arrives: the record keeps these lines refused for good.
    for (const order::RefusedFile& refused : record.refused)
        Order_Message(*this, "File not downloaded: " + refused.url + ": " + refused.why);
}

}  // namespace kadexa
