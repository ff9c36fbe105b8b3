// The data folder and the key file, looked at once at start.
#include "core/window/start_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/app/helpers.h"
#include "core/app/protected_password.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Checks that the data folder can be written and that the password key is usable, and tells the
// person what is wrong. The folder check gives its finding as text, empty when all is well, and
// Check_Data_Folder turns that into a notice. The key check acts on the state it is given and may,
// after a question, renew the key and empty the stored password. It therefore has to run after the
// settings are loaded, as Load_Settings does.
void notice(TForm_MAIN& f, const std::string& text) {
    f.Memo1.add(text);
    f.Start_Notices.push_back(text);
}

// The mask drops the file type bits: a st_mode of 0100644 gives "0644". At most four digits
// remain, which fit the buffer.
std::string octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}

}  // namespace

// dir must end with "/", since "info/" is appended to it directly.
std::string Data_Folder_Problem(const std::string& dir) {
    // With a trailing slash, stat fails on a plain file and the clear answer below would be
    // missed. A lone "/" is kept.
    std::string bare = dir;
    while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
    struct stat st {};
    // A path that does not exist passes this test and is left to Make_Dir_Path.
    if (::stat(bare.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return "it is not a folder";
    if (!Make_Dir_Path(dir + "info/"))
        return std::string("its folder info/ cannot be made: ") + std::strerror(errno);
    // Being root passes every permission bit: only a real file tells whether writing works.
    std::string probe = dir + "info/.write-check-XXXXXX";
    // mkstemp writes the name it chose into probe, which unlink then needs, and it never opens a
    // file that already exists.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return std::string("it cannot be written: ") + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

void Check_Data_Folder(TForm_MAIN& f) {
    const std::string problem = Data_Folder_Problem(f.Program_Dir);
    if (problem.empty()) return;
    notice(f, "The data folder " + f.Program_Dir + " cannot be used (" + problem +
                  "): settings are neither read nor kept. Set KADEXA_HOME to a folder you "
                  "can write.");
}

void Check_Password_Key_File(TForm_MAIN& f) {
    const KeyFileCheck key = Check_Password_Key(f.Config_Dir);
    switch (key.state) {
        case KeyFileState::Missing:
        case KeyFileState::Good:
            return;
        case KeyFileState::Tightened:
            notice(f, key.path + " could be read by others (mode " + octal(key.old_mode) +
                          "); it is now private (mode 0600).");
            return;
        case KeyFileState::Unreadable:
            notice(f, key.path + " cannot be used: " + key.reason +
                          ". The stored password cannot be opened or saved.");
            return;
        // The one state that goes on to the question below; the others return in their own case.
        case KeyFileState::WrongSize:
            break;
    }
    notice(f, key.path + " holds " + std::to_string(key.size) + " bytes instead of " +
                  std::to_string(Password_Key_Size()) +
                  ": it is no key, and the stored password "
                  "cannot be opened.");
    const BoxAnswer answer = f.dialogs.message_box(
        BoxKind::Confirmation, "Kadexa",
        "The key of the stored password (" + key.path +
            ") is damaged. Make a new key? The password must then be entered again.",
        BoxButtons::YesNo);
    // Any answer other than Yes leaves the key file untouched.
    if (answer != BoxAnswer::Yes) {
        notice(f, key.path + " was left as it is: no password can be stored until it is mended.");
        return;
    }
    // The key is renewed before the stored password is emptied, so a failed renewal leaves that
    // value in place.
    if (!Renew_Password_Key(f.Config_Dir)) {
        notice(f, "A new " + key.path + " could not be made.");
        return;
    }
    // What the old key sealed cannot be opened by the new one.
    f.Settings_List.Set_Value("user_pswd", "");
    notice(f, "A new " + key.path + " was made (the old one is kept as " + key.path +
                  ".bad); enter the password again.");
}

}  // namespace kadexa
