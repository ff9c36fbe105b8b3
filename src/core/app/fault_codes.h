// Every fault code the program reports, by name: shown as "Fault code:" + the code on the
// detail status line and in the operation log. The values are what users quote to support.
#pragma once

#include <string_view>

namespace kadexa::fault {

// Serial link and detection.
inline constexpr std::string_view kNoReply = "0000";         // no accepted reply in time
inline constexpr std::string_view kUnknownType = "0001";     // cartridge type not recognised
inline constexpr std::string_view kPortGone = "0002";        // the port went away: unplugged
inline constexpr std::string_view kNotConfigured = "0003";   // cartridge type 0

// Software files.
inline constexpr std::string_view kFileRead = "0010";         // cannot open or read
inline constexpr std::string_view kBnFraming = "0011";        // no tag pair, cut record
inline constexpr std::string_view kBnHeaderCheck = "0012";
inline constexpr std::string_view kBnImageLength = "0013";
inline constexpr std::string_view kBnImageCheck = "0014";
inline constexpr std::string_view kBnSectorCheck = "0015";
inline constexpr std::string_view kBnCatalogueCheck = "0016";
inline constexpr std::string_view kCatalogue = "0017";        // signature, count, size
inline constexpr std::string_view kSrecNoData = "0019";

// Catalogue.
inline constexpr std::string_view kSystemCannotDownload = "0020";  // system software too old
inline constexpr std::string_view kSystemTooOld = "0021";

// Sector commands.
inline constexpr std::string_view kEraseFailed = "0030";      // erase before program, 3 tries
inline constexpr std::string_view kProgramChecksum = "0031";  // generations I-II
inline constexpr std::string_view kProgramNoAnswer = "0032";
inline constexpr std::string_view kVerifyNoData = "0050";
inline constexpr std::string_view kVerifyDiffers = "0051";
inline constexpr std::string_view kReadChecksum = "0055";
inline constexpr std::string_view kReadIncomplete = "0056";   // no checksum answer, short data
inline constexpr std::string_view kReadNoData = "0057";
inline constexpr std::string_view kCheckDiffers = "0070";
inline constexpr std::string_view kCheckNoReply = "0071";
inline constexpr std::string_view kEraseTooFast = "0090";     // faster than the standard time

// Q.C. runs; generations I-II and III-VI give the same codes different causes.
inline constexpr std::string_view kQcErase = "1000";    // I-II erase, 3 tries; III-VI no exchange
inline constexpr std::string_view kQcAnswer = "1001";   // I-II answer wrong; III-VI failed a "\"
inline constexpr std::string_view kQcNoReply = "1002";  // I-II silent; III-VI unexpected, silent
inline constexpr std::string_view kQcCheck = "1020";    // I-II sums wrong; III-VI failed otherwise
inline constexpr std::string_view kQcCheckNoReply = "1021";  // I-II check unanswered

// A sector of a read-back to a file delivered nothing; shown as it stands.
inline constexpr std::string_view kReadBackFail = "Read fail!!";

// Memory ran out while an image grew; shown as it stands, without a fault code.
inline constexpr std::string_view kNoMemory = "debug xx1";

}  // namespace kadexa::fault
