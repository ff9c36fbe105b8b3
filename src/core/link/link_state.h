// The exchange state of the serial link: command and reply buffers, receive mode and count,
// the bulk stream of sector reads, the busy indicator and the command sequence number.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/link/answer_length.h"
#include "core/link/protocol_constants.h"

namespace kadexa {

class SerialPort;

struct LinkState {
    std::array<std::uint8_t, protocol::kBufferSize> Tx_Buffer{};
    std::array<std::uint8_t, protocol::kBufferSize> Rx_Buffer{};
    std::uint8_t Receive_Mode = 1;  // 1 packet mode (into Rx_Buffer), 0 bulk (into Bulk_Stream)
    // Packet mode: bytes collected; bulk mode: bytes still expected.
    std::int32_t Rx_Count = 0;
    bool Reply_Received = false;
    std::vector<std::uint8_t> Bulk_Stream;
    std::uint8_t Busy_Step = 0;  // 0..4
    std::string Busy_Marks;
    std::uint32_t Command_Seq_No = 0;  // kept in 0..255
    // The answer the last write calls for, so that the port can hand it over once whole.
    link::Awaited Awaited_Answer = link::Awaited::Unknown;
    // The port whose receive event is bound to Comm1ReceiveData, and the token the binding
    // holds weakly so that a port outliving its window delivers nowhere.
    SerialPort* Comm1_Bound = nullptr;
    std::shared_ptr<const bool> Comm1_Token = std::make_shared<const bool>(true);
    // An exchange found the port gone (the cartridge unplugged); cleared by the next write
    // a port takes, so that the faults its callers add do not hide the cause.
    bool Comm1_Lost_Seen = false;
};

}  // namespace kadexa
