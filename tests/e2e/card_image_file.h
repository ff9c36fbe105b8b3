// The image file a kadexa-sim card starts from, made before the simulator opens it: the
// blocks of a card written as the card would have stored them.
#pragma once

#include <string>

#include "sim/image_file.h"
#include "sim/sparse_store.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {

// blocks written into a new image file at path for that generation; the reason when the file
// could not be made, empty otherwise. The file is closed again on return.
inline std::string write_card_image(const std::string& path, int generation,
                                    const test::CardBlocks& blocks) {
    sim::SparseStore store;
    sim::ImageOpen open = sim::ImageFile::open(
        path, generation, store, [](sim::BlockKey) { return true; }, [](const std::string&) {});
    if (open.file == nullptr) return open.error.empty() ? "no image file" : open.error;
    for (const auto& [sector, bytes] : blocks) open.file->write(sector, 0, bytes);
    return {};
}

}  // namespace kadexa::e2e
