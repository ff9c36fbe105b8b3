#include "core/files/load_reports.h"

#include "core/app/fault_codes.h"
#include "core/app/hex_text.h"
#include "core/app/message_ids.h"
#include "core/app/result.h"
#include "core/window/tform_main.h"

namespace kadexa::files {

void set_load_bars(TForm_MAIN& f, std::size_t done, std::size_t total) {
    for (ProgressBar* bar : {&f.ProgressBar1, &f.ProgressBar_LOAD, &f.ProgressBar4}) {
        // Multiplying in floating point before the division keeps partial progress from being cut
        // to 0: with a maximum of 100, 1 of 3 gives 33. A total of 0 gives position 0 instead of a
        // division by zero.
        bar->position = total == 0 ? 0
                                   : static_cast<int>(static_cast<long double>(done) * bar->max /
                                                      static_cast<long double>(total));
    }
}

void report_loading(TForm_MAIN& f, const std::string& file_name) {
    f.StaticText_Status1.caption = f.Message_Cache[msg::kLoading];
    f.Memo1.add(f.Message_Cache[msg::kLoading]);
    f.Memo1.add(file_name);
}

void report_unreadable(TForm_MAIN& f, const std::string& file_name, const std::string& why) {
    f.StaticText_Status1.caption = f.Message_Cache[msg::kLoadFail];
    f.Memo1.add(f.Message_Cache[msg::kLoadFail]);
    f.Memo1.add(file_name + ": " + why);
    f.Report_Fault(std::string(fault::kFileRead));
    if (f.Edition == kEditionCustomer) {
        f.dialogs.message_box(BoxKind::Error, "Kadexa",
                              file_name + " " + f.Message_Cache[msg::kLoadFail] + "\n" + why,
                              BoxButtons::Ok);
    }
}

// Unlike report_unreadable this raises no fault code, and its box names the file.
void report_load_fail(TForm_MAIN& f, const std::string& file_name) {
    f.StaticText_Status1.caption = f.Message_Cache[msg::kLoadFail];
    f.Memo1.add(f.Message_Cache[msg::kLoadFail]);
    if (f.Edition == kEditionCustomer) {
        f.dialogs.message_box(BoxKind::Error, "Kadexa",
                              file_name + " " + f.Message_Cache[msg::kLoadFail], BoxButtons::Ok);
    }
    set_load_bars(f, 0, 1);
}

void report_load_ok(TForm_MAIN& f) {
    set_load_bars(f, 1, 1);
    f.StaticText_Status1.caption = f.Message_Cache[msg::kLoadOk];
    f.Memo1.add(f.Message_Cache[msg::kLoadOk]);
}

void report_reader_fault(TForm_MAIN& f, const std::string& code) {
    if (code == fault::kNoMemory) {
        f.dialogs.message_box(BoxKind::Information, "Kadexa", code, BoxButtons::Ok);
    } else {
        f.Report_Fault(code);
    }
}

void log_software_id(TForm_MAIN& f) {
    std::string line = "Software ID : ";
    // Bytes 4 to 7 holding 01 2C 00 FF give "Software ID : 01 2C 00 FF".
    for (std::size_t i = 4; i < 8; ++i) {
        if (i > 4) line += ' ';
        line += hex_text(f.Software_ID[i], 2);
    }
    f.Memo1.add(line);
}

}  // namespace kadexa::files
