// The window's doors to the serial link: each the link's own operation, one call below.
#include "core/link/link.h"
#include "core/link/link_frame.h"
#include "core/window/tform_main.h"

namespace kadexa {

link::Link& TForm_MAIN::link() {
    return *link_;
}

const link::Link& TForm_MAIN::link() const {
    return *link_;
}

bool TForm_MAIN::Send_Package(const std::uint8_t* packet, int mode, int total_ms, int try_ms) {
    return link_->send_package(
        {packet, link::packet_size(packet)},
        {total_ms, try_ms, mode == 1 ? link::Send::Once : link::Send::UntilAnswered});
}

bool TForm_MAIN::Send_Package_KDX3(const std::uint8_t* bytes, int total_ms, int try_ms,
                                   int /*mode*/, std::size_t length) {
    return link_->send_raw({bytes, length}, {total_ms, try_ms});
}

bool TForm_MAIN::Comm1_WriteCommData(const std::uint8_t* buffer, std::size_t length) {
    return link_->write({buffer, length});
}

bool TForm_MAIN::Comm1_Gone() const {
    return link_->gone();
}

bool TForm_MAIN::Comm1_Lost() const {
    return link_->lost();
}

bool TForm_MAIN::Wait_For_Reply(std::uint64_t until_ms) {
    return link_->wait_for_reply(until_ms);
}

void TForm_MAIN::Pause_Link(int ms) {
    link_->pause(ms);
}

void TForm_MAIN::Comm1ReceiveData(const std::uint8_t* buffer, std::size_t length) {
    link_->receive({buffer, length});
}

void TForm_MAIN::KDX1_2_ReceiveDataParser(const std::uint8_t* buffer, std::size_t length) {
    link_->receive_framed({buffer, length});
}

void TForm_MAIN::KDX3_ReceiveDataParser(const std::uint8_t* buffer, std::size_t length) {
    link_->receive_unframed({buffer, length});
}

void TForm_MAIN::general_ReceiveDataParser(const std::uint8_t* buffer, std::size_t length) {
    link_->receive_unframed({buffer, length});
}

std::uint8_t TForm_MAIN::Get_Command_Serial_Number() {
    return link_->next_command_serial();
}

// The busy indicator of a waiting exchange: "Please wait" and one to five ">" marks.
void TForm_MAIN::Advance_Busy_Indicator() {
    link_->advance_busy();
}

// Switching a generation-6 cartridge into its command mode.
bool TForm_MAIN::KDX6_enter_KDX6_CMD_mode() {
    Memo1.add("Enter KDX6 CMD mode, send $AA to KDX6 device");
    const std::uint8_t enter = protocol::kEnterCommandMode;
    return link_->send_raw({&enter, 1}, {});
}

// A tagged line would reach Memo2: checked before formatting, a 4096-byte chunk is long.
bool TForm_MAIN::Traffic_Log_Wanted() const {
    return Debug_Log_On && !CheckBox_Debug_fillter.checked;
}

}  // namespace kadexa
