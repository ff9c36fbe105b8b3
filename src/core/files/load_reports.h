// The texts and bars every loading path shows: "Loading.....", "Load OK!", "Load Fail!", the
// readers' faults and the three load bars. Used by the loaders of this folder only.
#pragma once

#include <cstddef>
#include <string>

namespace kadexa {

class TForm_MAIN;

namespace files {

// ProgressBar1, ProgressBar_LOAD and ProgressBar4 at done / total of their maximum.
void set_load_bars(TForm_MAIN& f, std::size_t done, std::size_t total);
void report_loading(TForm_MAIN& f, const std::string& file_name);
// "Load Fail!" and "Fault code:0010": the file could not be opened or read; the log and the
// customer edition's box name the file and say why.
void report_unreadable(TForm_MAIN& f, const std::string& file_name, const std::string& why);
// "Load Fail!" after a reader gave nothing; the bars go back to 0.
void report_load_fail(TForm_MAIN& f, const std::string& file_name);
void report_load_ok(TForm_MAIN& f);
// A reader's fault code on the detail line and in the log; running out of memory is shown as
// its own text in a box instead.
void report_reader_fault(TForm_MAIN& f, const std::string& fault);
// "Software ID : " and bytes 4 to 7 of Software_ID, separated by blanks.
void log_software_id(TForm_MAIN& f);

}  // namespace files
}  // namespace kadexa
