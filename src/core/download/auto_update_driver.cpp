// Timer2Timer, the auto-update station's driver: login check, the downloader program's
// files, and by the serial's state an order, a poll for its download, or the programming.
#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "core/app/atomic_file.h"
#include "core/app/helpers.h"
#include "core/app/message_ids.h"
#include "core/download/auto_update_files.h"
#include "core/download/auto_update_requests.h"
#include "core/download/auto_update_screen.h"
#include "core/download/auto_update_state.h"
#include "core/download/order_network.h"
#include "core/download/order_state.h"
#include "core/download/shown_text.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

namespace fs = std::filesystem;
using autoupdate::StateLines;

order::Account account(const TForm_MAIN& f) {
    return {f.auto_update().AutoUpdate_User_ID, f.auto_update().AutoUpdate_User_Pswd};
}

// Unknown answers to "is it downloaded?" in a row before the station stops asking.
constexpr int kOddAnswerLimit = 10;

// The password leaves its field too, once it was taken or refused.
void clear_login(TForm_MAIN& f) {
    f.auto_update().AutoUpdate_User_ID.clear();
    f.auto_update().AutoUpdate_User_Pswd.clear();
    f.MaskEdit1.caption.clear();
}

std::string unreachable(const TForm_MAIN& f) {
    return "The order server " + f.orders().Order_Server +
           " cannot be reached: check the network, then log in again.";
}

bool save_state(const std::string& path, const StateLines& s) {
    AtomicFile out(path);
    // The commit is reached only after a successful write, and both must succeed for the state to
    // count as saved.
    return out.write(autoupdate::state_text(s)) && out.commit();
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y/%m/%d", &local);
    return text;
}

bool is_bn(const fs::path& p) {
    std::string ext = p.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes. ".BN" and ".bn" both match.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".bn";
}

// The folder's "*.bn" files by name, as the file list shows them.
std::vector<std::string> bn_files(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code overloads keep filesystem errors from throwing. An unreadable folder gives an
    // empty list, and an error part way keeps the names collected so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && is_bn(it->path())) files.push_back(it->path().string());
    // Directory order is unspecified; sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

void show_programming(TForm_MAIN& f, const std::string& status) {
    f.Panel1.visible = false;
    f.Label10.caption = status;
    f.ProgressBar5.position = 0;
    f.ProgressBar6.position = 0;
    AutoUpdate_Show(f, f.Panel5);
}

// The card is left as it was: said on the panel and in a box.
void keep_card(TForm_MAIN& f, const std::string& why) {
    f.Label10.caption = why;
    AutoUpdate_Message(f, why);
}

// Every file of the set loaded, else nothing: the name of the file that would not load, or
// an empty set, refuses the run before anything on the card is marked for removal.
bool load_whole_set(TForm_MAIN& f, const std::string& folder) {
    f.Clear_Software_Lists();
    const std::vector<std::string> files = bn_files(folder);
    std::string refused;
    for (const std::string& file : files) {
        f.loop.pump(0);
        f.OpenDialog1.filter_index = 1;  // the .bn loader
        if (!f.Function_LoadFromFile(file)) {
            refused = fs::path(file).filename().string();
            break;
        }
    }
    if (!files.empty() && refused.empty()) return true;
    f.Clear_Software_Lists();
    f.ItemFAT_OUT();
    keep_card(f, files.empty() ? "The download folder holds no software file (*.bn): "
                                 "nothing on the SCANNER was changed."
                               : "Cannot load " + refused +
                                     " from the download folder: nothing on the SCANNER "
                                     "was changed.");
    return false;
}

// The installed software replaced by the downloaded set. The state file turns idle with
// today's date from the install's "Program OK!" (AutoUpdate_Program_Ok), before its box;
// any other ending keeps the order downloaded, to be programmed at the next plug.
void program_download(TForm_MAIN& f, const StateLines& s, const std::string& path) {
    show_programming(f, f.Msg_B(55));
    f.FileListBox1.caption = s.folder;
    if (!load_whole_set(f, s.folder)) return;
    f.ItemFAT_IN();
    f.ItemFAT_OUT();
    for (ListItem& item : f.ListView_FAT_OUT.items) item.selected = true;
    f.Button_DELClick();
    f.auto_update().AutoUpdate_Run_Path = path;
    f.auto_update().AutoUpdate_Run_State = s;
    f.Button_InstallClick();
    const bool pending = !f.auto_update().AutoUpdate_Run_Path.empty();
    f.auto_update().AutoUpdate_Run_Path.clear();
    f.Button2.enabled = false;
    f.Button3.enabled = false;
    f.MaskEdit1.caption.clear();
    if (pending)
        keep_card(f, f.Message_Cache[msg::kProgramFail] +
                         " The downloaded software is kept: plug the SCANNER in again to "
                         "program it.");
}

void on_waiting(TForm_MAIN& f, StateLines& s, const std::string& path) {
    const std::optional<std::string> reply = Order_Server_Get(
        f, autoupdate::querysuccess_request(f.orders().Order_Server, account(f), s.order_no));
    const autoupdate::QuerySuccess answer =
        reply ? autoupdate::read_querysuccess_reply(*reply) : autoupdate::QuerySuccess::Other;
    if (answer != autoupdate::QuerySuccess::Other) f.auto_update().AutoUpdate_Odd_Answers = 0;
    switch (answer) {
        case autoupdate::QuerySuccess::NotYet:
            f.Button8.visible = false;
            f.Panel1.left = f.Panel1.top = 0;
            f.Panel1.width = f.Main_Window.width;
            f.Panel1.height = f.Main_Window.height;
            AutoUpdate_Show(f, f.Panel1);
            AutoUpdate_Start_Timer2(f, 30000);
            break;
        case autoupdate::QuerySuccess::Done:
            s.state = autoupdate::kDownloaded;
            if (!save_state(path, s)) {
                AutoUpdate_Message(f, "Cant open File#2");
                return;
            }
            AutoUpdate_Start_Timer2(f, 180000);
            break;
        case autoupdate::QuerySuccess::Other:
            // A server that is down or answers oddly is asked again for a while, then the
            // station says what it got and waits for the user.
            if (++f.auto_update().AutoUpdate_Odd_Answers < kOddAnswerLimit) {
                AutoUpdate_Show(f, f.Panel1);
                AutoUpdate_Start_Timer2(f, 30000);
                break;
            }
            f.auto_update().AutoUpdate_Odd_Answers = 0;
            AutoUpdate_Message(f, reply ? "The order server's answer about order " + s.order_no +
                                              " is not understood: \"" + order::shown_text(*reply) +
                                              "\". Log in again to ask once more."
                                        : unreachable(f));
            break;
    }
    if (!f.Device_Connected) {
        f.Button8.caption = f.Msg_B(57);
        f.Button8.visible = true;
    }
}

void on_downloaded(TForm_MAIN& f, StateLines& s, const std::string& path) {
    if (!f.Device_Connected) {
        show_programming(f, "download ok, please plug usb");
        return;
    }
    std::error_code ec;
    if (fs::is_directory(s.folder, ec)) {
        program_download(f, s, path);
        return;
    }
    // Nothing to program: the order is given up, the date of the last update stays.
    s.state = autoupdate::kIdle;
    if (!save_state(path, s)) AutoUpdate_Message(f, "Cant open File#2");
}

void on_idle(TForm_MAIN& f, StateLines& s, const std::string& path, const std::string& serial,
             const std::string& work_dir) {
    f.Label11.caption = f.Msg_B(53) + s.date + "\n" + f.Msg_B(54);
    AutoUpdate_Show(f, f.Panel4);
    if (f.auto_update().AutoUpdate_Order_Request != 1) return;
    // One YES, one order attempt: whatever the reply, the next card is asked again.
    f.auto_update().AutoUpdate_Order_Request = 0;
    const std::optional<std::string> body = Order_Server_Get(
        f, autoupdate::ordersoft_request(f.orders().Order_Server, account(f), serial));
    if (!body) {
        AutoUpdate_Message(f, unreachable(f));
        return;
    }
    const autoupdate::OrderSoftReply reply = autoupdate::read_ordersoft_reply(*body);
    switch (reply.kind) {
        case autoupdate::OrderSoft::Placed: {
            // The order number names the download folder: only a plain one is taken.
            if (!autoupdate::plain_order_no(reply.order_no)) {
                AutoUpdate_Message(f,
                                   "The order server sent an order number that cannot be "
                                   "used: \"" +
                                       order::shown_text(reply.order_no) +
                                       "\". No order was recorded.");
                return;
            }
            const StateLines ordered{
                std::string(autoupdate::kOrdered), reply.order_no,
                autoupdate::order_download_folder(work_dir, reply.order_no, serial), "0"};
            if (!save_state(path, ordered)) {
                AutoUpdate_Message(f, "Cant open File#2");
                return;
            }
            AutoUpdate_Start_Timer2(f, 100);
            break;
        }
        case autoupdate::OrderSoft::WrongAccount:
            f.MaskEdit1.caption.clear();
            AutoUpdate_Message(f, f.Msg_B(52));
            break;
        case autoupdate::OrderSoft::NotServed:
            clear_login(f);
            AutoUpdate_Message(f, f.Msg_B(61));
            break;
        case autoupdate::OrderSoft::Other:
            AutoUpdate_Message(
                f, "The order server did not take the order: \"" + order::shown_text(*body) + "\"");
            break;
    }
}

}  // namespace

void TForm_MAIN::AutoUpdate_Program_Ok() {
    if (auto_update().AutoUpdate_Run_Path.empty()) return;
    StateLines s = auto_update().AutoUpdate_Run_State;
    s.state = autoupdate::kIdle;
    s.date = today();
    const std::string path = auto_update().AutoUpdate_Run_Path;
    auto_update().AutoUpdate_Run_Path.clear();
    if (!save_state(path, s)) AutoUpdate_Message(*this, "Cant open File#2");
}

void TForm_MAIN::Timer2Timer() {
    Timer2.set_enabled(false);
    if (Closing) return;
    if (auto_update().AutoUpdate_User_ID.empty()) {
        AutoUpdate_Show_Login(*this);
        AutoUpdate_Start_Timer2(*this, 100);
        return;
    }
    if (orders().Order_Server.empty()) {
        AutoUpdate_Message(
            *this, "no order server is set: add the line order_server=HOST to " + Settings_File);
        return;
    }
    const std::optional<std::string> login =
        Order_Server_Get(*this, autoupdate::login_request(orders().Order_Server, account(*this)));
    if (!login || !autoupdate::login_valid(*login)) {
        clear_login(*this);
        AutoUpdate_Message(*this, login ? Msg_B(52) : unreachable(*this));
        AutoUpdate_Start_Timer2(*this, 100);
        return;
    }
    const std::optional<std::string> serial = AutoUpdate_Serial(*this);
    if (!serial) {
        AutoUpdate_Message(*this, Msg_B(61));
        return;
    }
    // The YES was given for one tool.
    if (*serial != auto_update().AutoUpdate_Order_Serial)
        auto_update().AutoUpdate_Order_Request = 0;
    const std::string vantrel = AutoUpdate_Vantrel_Dir(*this);
    std::error_code ec;
    if (!fs::is_directory(vantrel, ec)) {
        AutoUpdate_Message(*this, "Err#1 Vantrel software not install");
        return;
    }
    const std::string ini = vantrel + "vantrel.ini";
    if (!fs::is_regular_file(ini, ec)) {
        AutoUpdate_Message(*this, "Err#2 Vantrel software not install");
        return;
    }
    const auto ini_lines = autoupdate::read_lines(ini);
    const std::optional<std::string> work_dir =
        ini_lines ? autoupdate::work_directory(*ini_lines) : std::nullopt;
    if (!work_dir) {
        AutoUpdate_Message(*this, "Cant open File#1");
        return;
    }
    const std::string path = AutoUpdate_State_Path(*this, *serial);
    if (!fs::exists(path, ec)) {
        if (!Make_Dir_Path(vantrel + "info/") || !save_state(path, {})) {
            AutoUpdate_Message(*this, "Cant open File#2");
            return;
        }
        AutoUpdate_Start_Timer2(*this, 100);
        return;
    }
    const auto lines = autoupdate::read_lines(path);
    if (!lines) {
        AutoUpdate_Message(*this, "Cant open File#2");
        return;
    }
    StateLines state = autoupdate::read_state(*lines);
    if (state.state == autoupdate::kOrdered)
        on_waiting(*this, state, path);
    else if (state.state == autoupdate::kDownloaded)
        on_downloaded(*this, state, path);
    else if (state.state == autoupdate::kIdle)
        on_idle(*this, state, path, *serial, *work_dir);
}

}  // namespace kadexa
