// What the auto-update driver and its buttons share: the one visible panel, the tool's
// serial, the downloader program's folder and the serial's state file.
#pragma once

#include <optional>
#include <string>

#include "core/app/controls.h"

namespace kadexa {

class TForm_MAIN;

// The panels' captions from the station's messages, the serial entry showing, Button4 off.
void AutoUpdate_Captions(TForm_MAIN& f);
// Shows panel and hides the station's other panels.
void AutoUpdate_Show(TForm_MAIN& f, Panel& panel);
// The login panel, with the serial line when a tool is connected.
void AutoUpdate_Show_Login(TForm_MAIN& f);
void AutoUpdate_Start_Timer2(TForm_MAIN& f, int ms);
// The connected tool's serial, else the typed one; nullopt when it cannot name a file.
std::optional<std::string> AutoUpdate_Serial(const TForm_MAIN& f);
// The downloader program's folder, ending with "/".
std::string AutoUpdate_Vantrel_Dir(const TForm_MAIN& f);
std::string AutoUpdate_State_Path(const TForm_MAIN& f, const std::string& serial);
void AutoUpdate_Message(TForm_MAIN& f, const std::string& text);

}  // namespace kadexa
