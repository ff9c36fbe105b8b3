// What the install and removal commands share before their programming run: a fresh queue
// after a catalogue read, and the wizard's programming step.
#include "core/factory/read_back.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// The catalogue sector and the system software's first sector: where queued data live in
// Card_Image itself.
constexpr std::size_t kImageSectors = 2;
constexpr std::size_t kImageRoom = 12;

}  // namespace

void TForm_MAIN::Start_Fresh_Run() {
    if (!FatLoaded) return;
    // Two blank sectors, as Blank_Sector holds them.
    Card_Image.assign(kImageSectors * protocol::kSectorSize, 0xFF);
    Card_Image.reserve(kImageRoom * protocol::kSectorSize);
    if (Sector_Table.size() < Device_SectorCount) Sector_Table.resize(Device_SectorCount);
    for (std::uint32_t s = 0; s < Device_SectorCount; ++s) {
        Sector_Table[s].Data = 0;
        Sector_Table[s].Rewrite = 0;
    }
    FatLoaded = false;
    Compaction_Chunks.clear();
    read_back().Written_Sectors.clear();
}

void TForm_MAIN::Show_Programming_Step() {
    Show_Step(Panel_STEP3);
    ProgressBar_LOAD.position = 0;
    ProgressBar4.position = 0;
}

}  // namespace kadexa
