// Command bytes, answer bytes and time constants of the cartridge's serial protocol.
// Shared by the host core and the cartridge simulator, so it includes nothing but <cstdint>.
#pragma once

#include <cstdint>

namespace kadexa::protocol {

// --- Generations I and II: framed packets (length byte | 0x80, payload, 8-bit sum) ---
inline constexpr std::uint8_t kFrameLengthFlag = 0x80;
inline constexpr std::uint8_t kReplyOffset = 0x40;  // reply command = command + 0x40
inline constexpr std::uint8_t kDataAnswer = 0x7F;   // payload byte 0 of a (sum, xor) answer

inline constexpr std::uint8_t kIdentify = 0x80;       // one raw byte at the probe settings
inline constexpr std::uint8_t kIdentifyReply = 0xC0;  // 0x80 + 0x40
inline constexpr std::uint8_t kPresence = 0x70;       // 81 70
inline constexpr std::uint8_t kLeave = 0x90;          // 81 90, no answer
inline constexpr std::uint8_t kSelectSector = 0x01;   // 82 01 s
inline constexpr std::uint8_t kSelectSecond = 0x02;   // 82 02 00 (generation I)
inline constexpr std::uint8_t kFlashCommand = 0x05;   // 82 05 v (generation I)
inline constexpr std::uint8_t kAddressHigh = 0x03;    // 82 03 v (generation II)
inline constexpr std::uint8_t kAddressLow = 0x02;     // 82 02 v (generation II)
inline constexpr std::uint8_t kWriteDataByte = 0x04;  // 82 04 v (generation II)
inline constexpr std::uint8_t kWrite64K = 0x10;       // 83 10 FF FF + 65536 raw bytes
inline constexpr std::uint8_t kRead64K = 0x20;        // 83 20 FF FF
inline constexpr std::uint8_t kCheckSector = 0x30;    // 81 30 -> 0x70, sum, xor
inline constexpr std::uint8_t kQcStep1 = 0xA0;        // 82 A0 s
inline constexpr std::uint8_t kQcStep2 = 0xB0;        // 82 B0 s

// --- Generations III to VI: raw byte strings ---
inline constexpr std::uint8_t kProgramSector = 0xA0;  // A0 sh sl 00 00 00 10
inline constexpr std::uint8_t kReadSector = 0xA1;     // A1 sh sl 00 00 00 10
inline constexpr std::uint8_t kErasePair = 0xA2;      // A2 sh sl
inline constexpr std::uint8_t kEraseChip = 0xA3;      // A3
inline constexpr std::uint8_t kQc3Step1 = 0xA5;       // A5 q
inline constexpr std::uint8_t kQc3Step2 = 0xA6;       // A6 q
inline constexpr std::uint8_t kProgramSystem = 0xA7;  // A7 sh sl 00 00 00 10 [lh ll]
inline constexpr std::uint8_t kReadSystem = 0xA8;     // A8 sh sl 00 00 00 10 [lh ll]
inline constexpr std::uint8_t kPull = 0x5A;           // next 4096 bytes (bulk)
inline constexpr std::uint8_t kEnterCommandMode = 0xAA;
inline constexpr std::uint8_t kWriteSystemSpace = 0xAB;  // gen 6: 04 AB a ch cl
inline constexpr std::uint8_t kLeaveCommandMode = 0xFF;  // gen 6: 05 FF + guard word

// Answers of generations III to VI: "Z" done, "[" and "\" still working (progress marks).
inline constexpr std::uint8_t kAnswerDone = 0x5A;
inline constexpr std::uint8_t kAnswerBusy1 = 0x5B;
inline constexpr std::uint8_t kAnswerBusy2 = 0x5C;
inline constexpr std::uint8_t kAnswerQcFail = 0xD0;

// The word the generation-6 firmware expects after 05 FF before it leaves command mode,
// so that a stray 0xFF byte can never drop the card out of command mode.
inline constexpr std::uint8_t kLeaveGuardWord[4] = {0x4B, 0x44, 0x58, 0x36};  // "KDX6"

// --- Sizes ---
inline constexpr std::uint32_t kSectorSize = 65536;
inline constexpr std::uint32_t kPacketSize = 4096;
inline constexpr std::uint32_t kPacketsPerSector = kSectorSize / kPacketSize;  // 16
inline constexpr std::uint32_t kBufferSize = 128;  // Tx_Buffer / Rx_Buffer

// --- Line settings ---
inline constexpr int kProbeBaud = 9600;
inline constexpr int kGen1Baud = 115200;
inline constexpr int kFastBaud = 230400;

// --- Time constants (milliseconds) ---
inline constexpr int kLongOperationMs = 200000;  // also switches on the special retry rule
inline constexpr int kStandardTotalMs = 2000;
inline constexpr int kStandardTryMs = 1000;
inline constexpr int kMappedTotalMs = 10000;  // generations IV-VI headers
inline constexpr int kMappedTryMs = 5000;
inline constexpr int kPacketTryMs = 1000;
inline constexpr int kPresenceTotalMs = 500;
inline constexpr int kPresenceTryMs = 300;
inline constexpr int kUnexpectedPauseMs = 500;
inline constexpr int kBusyRefreshMs = 200;
inline constexpr int kCheckMs = 10000;
inline constexpr int kSector64KMs = 20000;
inline constexpr int kChipEraseTryMs = 2400000;
inline constexpr int kGen6PacketPauseMs = 700;
inline constexpr int kGen45PacketPauseMs = 7000;
inline constexpr int kGen1ChipEraseStandardMs = 33600;
inline constexpr int kGen2ChipEraseStandardMs = 25200;

}  // namespace kadexa::protocol
