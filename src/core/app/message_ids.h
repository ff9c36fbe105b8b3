// The numbers of the messages that code fetches or compares, by what they say. Captions set
// once at start keep their plain numbers beside the control they fill.
// Example: UI_Device_status(Message_Cache[msg::kDeviceExist], kBlue);
#pragma once

#include <cstddef>

namespace kadexa::msg {

// Table A, cached in Message_Cache at start.
inline constexpr std::size_t kUpdateInstaller = 22;  // "Please update new installation software!!"
inline constexpr std::size_t kPleaseWait = 23;       // "Please wait"
inline constexpr std::size_t kDetecting = 24;        // "Detecting..."
inline constexpr std::size_t kDeviceExist = 25;      // "Device EXIST"
inline constexpr std::size_t kDeviceNotExist = 26;   // "Device not EXIST"
inline constexpr std::size_t kLoading = 27;          // "Loading....."
inline constexpr std::size_t kLoadOk = 28;           // "Load OK!"
inline constexpr std::size_t kLoadFail = 29;         // "Load Fail!"
inline constexpr std::size_t kLoadCancel = 30;       // "Load Cancel!"
inline constexpr std::size_t kErasing = 31;          // "Erasing....."
inline constexpr std::size_t kEraseOk = 32;          // "Erase OK!"
inline constexpr std::size_t kEraseFail = 33;        // "Erase Fail!"
inline constexpr std::size_t kProgramming = 34;      // "Programming....."
inline constexpr std::size_t kProgramOk = 35;        // "Program OK!"
inline constexpr std::size_t kProgramFail = 36;      // "Program Fail!"
inline constexpr std::size_t kVerifying = 37;        // "Verifying....."
inline constexpr std::size_t kVerifyOk = 38;         // "Verify OK!"
inline constexpr std::size_t kVerifyFail = 39;       // "Verify Fail!"
inline constexpr std::size_t kChecking = 40;         // "Checking....."
inline constexpr std::size_t kCheckOk = 41;          // "Check OK!"
inline constexpr std::size_t kCheckFail = 42;        // "Check Fail!"
inline constexpr std::size_t kGettingFat = 43;       // "Getting Kadexa file allocation table....."
inline constexpr std::size_t kGettingFatOk = 44;     // "Getting ... table OK!!"
inline constexpr std::size_t kGettingFatFail = 45;   // "Getting ... table fail!!"
inline constexpr std::size_t kFatNotExist = 46;      // "Kadexa file allocation table not EXIST!!"
inline constexpr std::size_t kFaultCode = 63;        // "Fault code:", followed by the code
inline constexpr std::size_t kWritingFat = 66;       // "Writing Kadexa file allocation table....."

// Table A, fetched when shown.
inline constexpr std::size_t kUnit = 21;          // "Unit", right after a space figure
inline constexpr std::size_t kOverwrite = 51;     // "Overwrite", the system name follows
inline constexpr std::size_t kNoSystemFile = 53;  // "Load Cancel!! System file is not exist!!"
inline constexpr std::size_t kFreeSpaceNotEnough = 54;   // "Free space is not enough!!"
inline constexpr std::size_t kFreeSpaceMustAdjust = 55;  // "Free space must adjust to install ..."
inline constexpr std::size_t kFreeSpaceAdjusting = 56;   // "Free space adjusting....."
inline constexpr std::size_t kFreeSpaceAdjustFinish = 57;  // "Free space adjust finish!!"
inline constexpr std::size_t kFreeSpaceAdjustFail = 58;    // "Free space adjust fail!!"
inline constexpr std::size_t kAlreadyOnCard = 59;       // " has already existed in the module. ..."
inline constexpr std::size_t kCloseOtherPrograms = 64;  // "Please turn off other programs ..."
inline constexpr std::size_t kBackupQuestion = 65;      // "Do you want to backup software??"
inline constexpr std::size_t kProgramError = 77;  // "Program error, please contact franchisee!"
inline constexpr std::size_t kSystemCannotDownload = 81;  // "OBDII Version is too old, can not ..."
inline constexpr std::size_t kSystemTooOld = 82;          // "OBDII Version is too old, ..."
inline constexpr std::size_t kUsbDriverChanged = 84;  // "USB driver changed, please un-plug ..."
inline constexpr std::size_t kFileSystemTooOld = 87;  // "File system is tool old ... Update?"
inline constexpr std::size_t kUpdateErasesAll = 88;   // "Update file system will erase all ..."

}  // namespace kadexa::msg
