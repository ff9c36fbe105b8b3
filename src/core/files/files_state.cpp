/*
 * Builds and destroys the state where its containers' element types are complete.
 */
#include "core/files/files_state.h"

#include "core/catalogue/fat_record.h"
#include "core/files/bn2_bundle.h"

namespace kadexa {

FilesState::FilesState() = default;
FilesState::~FilesState() = default;

}  // namespace kadexa
