// What the card commands of kadexa-cli share: the card's name and size as printed, and the
// detection a command starts with, with the exit codes of its failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/cli_session.h"
#include "core/ui/show_item.h"

namespace kadexa::cli {

// 64 KB sectors the card offers: generation VI counts its own units.
std::uint64_t capacity_sectors(const TForm_MAIN& f);

// The detection facts: port, generation, capacity, aux and serial number, one line each.
void print_card_facts(const TForm_MAIN& f);

// What a Kadexa VI that answered but was not mounted holds and what to run ("none (a blank
// card): format it with ..."); empty when the card was mounted or none answered.
std::string unmounted_gen6_text(TForm_MAIN& f);

// Detection for a command: kExitOk with the cartridge, or the exit code that says why there
// is none (said on stderr). With unmounted, a Kadexa VI whose file system was not mounted is
// kExitOk too, and unmounted says what it holds.
int detect_or_exit(CliSession& session, std::string* unmounted = nullptr);
// Detection for a command that writes to the card: a card whose last write job left an open
// (or damaged) recovery record is refused until it is recovered or the record discarded.
int detect_for_writing(CliSession& session);
// "kadexa-cli: WHAT failed[, fault code X]" on stderr; kExitFailed.
int failed(CliSession& session, const char* what);
// Why a software file was not loaded, for a fault code of the readers ("the image's check
// value is wrong"); empty for other codes.
const char* load_fault_reason(std::string_view fault);
// A command stopped by a signal before or between its steps; the session's end sends the
// leave command as after any command.
int interrupted(CliSession& session, const std::string& what_was_done);
// A job that a signal let run to its end: it succeeded, so the exit is kExitOk, with a note
// on stderr that the stop was asked ("the install").
int completed_though_stopped(CliSession& session, const std::string& job);

// The catalogue as list prints it: one row per item, then the used and free space
// (cli_catalogue.cpp).
void print_catalogue(const TForm_MAIN& f);
// An item's folder as list prints it: "ROOT", or its levels joined by "\".
std::string folder_text(const ui::FAT_ShowItem& item);

}  // namespace kadexa::cli
