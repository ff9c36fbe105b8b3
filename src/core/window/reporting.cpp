// The four places device work is reported: status lines, operation log, traffic log and
// the progress bars one call moves together.
#include "core/app/message_ids.h"
#include "core/window/tform_main.h"

namespace kadexa {

// Shows the progress and outcome of device work on labels, logs and bars. StaticText_Status1
// carries the phase or result and StaticText_Status2 the detail, such as a fault code. A new phase
// clears the detail but a failed result does not, so the code stays readable after the failure.
// Memo2 takes lines only while Debug_Log_On is set.
void TForm_MAIN::Memo2_Lines_Add(const std::string& tag, const std::string& text) {
    if (!Debug_Log_On) return;
    // The filter drops tagged lines only; a line with an empty tag still gets through.
    if (CheckBox_Debug_fillter.checked && !tag.empty()) return;
    Memo2.add(text);
}

void TForm_MAIN::Button_Debug_Window_SwitchClick() {
    if (Debug_Log_On) {
        Memo2.enabled = false;
        Debug_Log_On = false;
        // The caption names what the next click does, not the present state.
        Button_Debug_Window_Switch.caption = "Switch On";
    } else {
        Memo2.enabled = true;
        Debug_Log_On = true;
        Button_Debug_Window_Switch.caption = "Switch Off";
    }
}

void TForm_MAIN::Button_Debug_ClearClick() {
    Memo2.clear();
}

void TForm_MAIN::UI_Device_status(const std::string& text, std::uint32_t colour) {
    for (Control* c :
         {&StaticText_Device_1, &StaticText_CUST_Device_1, &StaticText_Cus_Card_Status2}) {
        c->font_colour = colour;
        c->caption = text;
    }
    StaticText_Status1.caption = text;
}

// Each bar is scaled to its own max and rounded down: 300 of 1024 puts a bar with max 100 at 29. A
// total of zero or less leaves the bars as they are and avoids a division by zero.
void TForm_MAIN::UI_Program_ProgressBar_Status(std::int32_t done, std::int32_t total) {
    if (total <= 0) return;
    for (ProgressBar* bar :
         {&ProgressBar1, &ProgressBar_PROG, &ProgressBar2, &ProgressBar6, &ProgressBar_BMW_DATA}) {
        // 64-bit product: done x max stays exact for the largest cards.
        bar->position = static_cast<int>(static_cast<std::int64_t>(done) * bar->max / total);
    }
}

void TForm_MAIN::Report_Phase(const std::string& text) {
    StaticText_Status1.caption = text;
    Memo1.add(text);
    StaticText_Status2.caption.clear();
}

void TForm_MAIN::Report_Fault(std::string_view code) {
    // Sets Last_Fault, which the next line shows, so the order matters.
    Log_Fault(code);
    StaticText_Status2.caption = Message_Cache[msg::kFaultCode] + Last_Fault;
}

void TForm_MAIN::Log_Fault(std::string_view code) {
    Last_Fault = code;
    Memo1.add(Message_Cache[msg::kFaultCode] + Last_Fault);
}

void TForm_MAIN::Report_Result(const std::string& text, bool ok) {
    StaticText_Status1.caption = text;
    Memo1.add(text);
    if (ok) StaticText_Status2.caption.clear();
}

}  // namespace kadexa
