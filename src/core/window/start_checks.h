// The checks of the places the program keeps its files, made once at start: the data folder
// and the password's key file. Each problem goes to Memo1 and to Start_Notices.
#pragma once

#include <string>

namespace kadexa {

class TForm_MAIN;

// Empty when dir can hold the program's data (its info/ folder exists and takes a file);
// otherwise what is wrong with it.
std::string Data_Folder_Problem(const std::string& dir);

// Reports a data folder that cannot be used.
void Check_Data_Folder(TForm_MAIN& form);

// A key open to others is made private; a broken key is replaced only when the user agrees,
// and the password must then be entered again.
void Check_Password_Key_File(TForm_MAIN& form);

}  // namespace kadexa
