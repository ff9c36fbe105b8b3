// The download list's mouse: the cell last released, the hint over the next-step column, and
// the row action of a double click: order, report a busy download, or program the download.
#include <ctime>

#include "core/download/download_list_state.h"
#include "core/download/file_list.h"
#include "core/download/order_network.h"
#include "core/download/order_paths.h"
#include "core/download/order_record.h"
#include "core/download/order_record_file.h"
#include "core/download/order_state.h"
#include "core/download/shown_text.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr int kNextStepColumn = 4;

// Only an explicit Yes counts; every other answer is taken as a refusal.
bool ask(TForm_MAIN& f, const std::string& text) {
    return f.dialogs.message_box(BoxKind::Information, "Kadexa", text, BoxButtons::YesNo) ==
           BoxAnswer::Yes;
}

void mark_programmed(TForm_MAIN& f, const std::string& serial) {
    const auto changed = order::change_record(
        f.orders().Record_Lock, order::record_path(f.Program_Dir, serial),
        [](order::RecordLines& l) {
            order::set_record_value(l, "Status", order::kStatusProgramOk);
            order::set_record_value(l, "Date", order::record_date(std::time(nullptr)));
            return true;
        });
    if (changed != order::RecordChange::Written) Order_Message(f, "file exception 4!!!");
}

// An order with a file whose name was refused lacks that file: programmed only when the user
// says so, having been told which.
bool whole_or_accepted(TForm_MAIN& f, const std::string& kdx, const order::RecordLines& lines) {
    const std::vector<std::string> refused = order::file_urls_in_state(lines, order::kRefused);
    if (refused.empty()) return true;
    std::string names;
    for (const std::string& url : refused)
        names += "\n" + order::shown_text(order::get_bracket_part(url).empty()
                                              ? url
                                              : order::get_bracket_part(url));
    return ask(f, kdx + ": the order lacks " + std::to_string(refused.size()) +
                      " file(s) whose name was refused, so they were not downloaded:" + names +
                      "\nProgram the order without them?");
}

}  // namespace

void TForm_MAIN::StringGrid1MouseUp(bool left_button, int col, int row) {
    if (!left_button) return;
    download_list().Grid_Col = col;
    download_list().Grid_Row = row;
}

// The row is ignored, so the hint and the hand cursor appear over the whole column.
void TForm_MAIN::StringGrid1MouseMove(int col, int) {
    const bool over_next_step = col == kNextStepColumn;
    StringGrid1.hand_cursor = over_next_step;
    StringGrid1.hint = over_next_step ? "double click" : "";
}

void TForm_MAIN::Label_autoupdate_user_idClick() {
    const std::string id = User_ID, password = User_Password;
    AutoUpdate_input_ID_PSWD();
    // A new account given on purpose lifts an earlier Cancel.
    if ((User_ID != id || User_Password != password) && !User_ID.empty() && !User_Password.empty())
        orders().Account_Declined = false;
}

void TForm_MAIN::StringGrid1DblClick() {
    const int r = download_list().Grid_Row;
    if (r <= 0) return;
    std::string typed = StringGrid1.cell(1, r);
    if (typed == Msg_B(7)) {
        const auto answer = dialogs.input_box(Msg_B(11), Msg_B(12), "");
        if (!answer || answer->empty()) return;
        typed = *answer;
    }
    const auto serial = order::normal_serial(typed);
    if (!serial) {
        Order_Message(*this, Msg_B(15));
        return;
    }
    const std::string folder = order::order_folder(Program_Dir, *serial);
    order::RecordLines lines;
    std::string s;
    switch (order::read_record_file(order::record_path(Program_Dir, *serial), lines)) {
        case order::RecordRead::Missing:
            s = "Unknow";
            break;
        case order::RecordRead::Unreadable:
            Order_Message(*this, "file exception 8!!!");
            break;
        case order::RecordRead::Ok:
            s = order::record_value(lines, "Status").value_or("");
            break;
    }
    const std::string kdx = "KDX_NO:" + *serial;
    if (s == order::kStatusDownloading) {
        Order_Message(*this, kdx + ",Status=" + std::string(order::kStatusDownloading));
    } else if (s == "Unknow" || s.empty()) {
        if (ask(*this, Msg_B(13) + *serial + Msg_B(14))) new_order(*serial);
    } else if (s == order::kStatusProgramOk) {
        const std::string date = order::record_value(lines, "Date").value_or("");
        if (ask(*this, kdx + ",last update is " + date + ", do you want to Request a new order?"))
            new_order(*serial);
    } else if (s == order::kStatusFinished) {
        if (ask(*this, kdx + ",Status=" + std::string(order::kStatusFinished) +
                           ", do you want to program to Scaner?") &&
            whole_or_accepted(*this, kdx, lines) && AutoUpdate_program(folder, true))
            mark_programmed(*this, *serial);
    }
}

}  // namespace kadexa
