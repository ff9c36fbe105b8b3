// .bn decode and encode from file to file, streamed: the input is read in chunks and the
// output written as it is made, through a temporary file that replaces the target only when
// everything checked out. Memory stays at a few chunks whatever the image's size; the bytes
// written are those of decode_bn and encode_bn.
// Example: auto r = decode_bn_file(in, in.size(), "out.bin", {}, [] { return false; });
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/app/input_file.h"
#include "core/catalogue/catalogue_block.h"
#include "core/files/bn_decode.h"
#include "core/files/key_random.h"

namespace kadexa::files {

// What became of a file-to-file run. At most one of read_error, fault, stopped and
// write_error is set, in that order of precedence; the target is written only when none is.
struct BnFileResult {
    std::string read_error;         // why the input could not be read
    std::string fault;              // the fault code decode_bn or encode_bn gives for the input
    bool stopped = false;           // stop() asked to end early
    std::string write_error;        // why the target could not be written
    std::uint64_t image_bytes = 0;  // the image written (decode) or read (encode)
    std::uint64_t file_bytes = 0;   // the .bn file written (encode)
    // What a decoded file said, as in DecodedBn.
    std::array<std::uint8_t, 8> software_id{};
    std::uint16_t check_value = 0;
    std::uint64_t image_length = 0;
    CatalogueBlock catalogue;

    bool ok() const {
        return read_error.empty() && fault.empty() && !stopped && write_error.empty();
    }
};

// Asked between chunks; true ends the run with nothing written.
using StopAsked = std::function<bool()>;

// in: a .bn file of `size` bytes. A file whose records go back over the image or that holds
// more than one header record is decoded whole in memory instead; no writer makes one.
[[nodiscard]] BnFileResult decode_bn_file(InputFile& in, std::uint64_t size,
                                          const std::string& target, const BnDecodeOptions& options,
                                          const StopAsked& stop);

// in: an image of `size` bytes, whole sectors as encode_bn takes them.
[[nodiscard]] BnFileResult encode_bn_file(InputFile& in, std::uint64_t size,
                                          const std::string& target,
                                          const std::array<std::uint8_t, 8>& identification,
                                          const RandomSource& random, const StopAsked& stop);

}  // namespace kadexa::files
