// The two control states detection ends in, shared by detection and its control file.
// Example: if (Device_Connected) UI_Device_Connected(*this); else UI_Device_Not_Connected(*this);
#pragma once

namespace kadexa {

class TForm_MAIN;

// A cartridge ready for work: status lines, step panels and buttons enabled for it.
void UI_Device_Connected(TForm_MAIN& f);
// No cartridge: the red status and every device button disabled.
void UI_Device_Not_Connected(TForm_MAIN& f);

}  // namespace kadexa
