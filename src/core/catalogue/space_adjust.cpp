// Function_SpaceAscendAdj and Function_SpaceDescendAdj: the frame around a compaction of
// generations I-III (the backup question of edition 0, the wait window, the card read back)
// and the compaction's result taken into the working catalogue and the sector table.
#include <algorithm>
#include <string>

#include "core/app/atomic_file.h"
#include "core/app/message_ids.h"
#include "core/catalogue/compaction.h"
#include "core/window/tform_main.h"

namespace kadexa {
namespace {

// The card as read kept beside the program, as a .bn file and as the bare image.
void save_backup(TForm_MAIN& f, const Stream& old_image) {
    const std::string stem = f.Program_Dir + f.Device_SN_Hex + "_BACKUP";
    const Stream bn = f.BINtoBN(old_image);
    const std::string bn_error =
        bn.empty() ? "the image could not be encoded" : write_file_atomically(stem + ".BN", bn);
    if (!bn_error.empty()) f.Memo1.add("Backup " + stem + ".BN not written: " + bn_error);
    const std::string dbg_error = write_file_atomically(stem + ".DBG", old_image);
    if (!dbg_error.empty()) f.Memo1.add("Backup " + stem + ".DBG not written: " + dbg_error);
}

Stream run_compaction(
    TForm_MAIN& f, const Stream& card_image,
    catalogue::CompactionResult (*compaction)(const catalogue::CompactionInput&)) {
    const bool backup =
        f.Edition == 0 &&
        f.dialogs.message_box(BoxKind::Information, "Kadexa", f.Msg_A(msg::kBackupQuestion),
                              BoxButtons::YesNo) == BoxAnswer::Yes;
    f.Main_Window.enabled = false;
    f.Form_Wait.Show();
    f.Form_Wait.Label_WaitInfo.caption = f.Msg_A(msg::kFreeSpaceAdjusting);
    const auto leave = [&] {
        f.Form_Wait.Close();
        f.Main_Window.enabled = true;
    };

    const Stream old_image = f.Function_BACKUP();
    if (old_image.empty()) {
        leave();
        return {};
    }
    if (backup) save_backup(f, old_image);

    const auto slots = static_cast<std::size_t>(std::max(f.FatHeader_OUT.EntryCount, 0));
    const std::vector<KDX_FatData> entries = f.FatData_OUT.first(slots);
    catalogue::CompactionResult r = compaction({
        .slots = entries,
        .table = f.Sector_Table,
        .old_image = old_image,
        .queued = {.card_image = card_image,
                   .load_image = f.Load_Image,
                   .source_is_card = f.Source_Is_Card},
        .sector_count = f.Device_SectorCount,
    });
    if (!r.ok) {
        leave();
        return {};
    }
    for (const catalogue::EntryMove& m : r.moves)
        f.Memo1.add("Moved " + std::to_string(m.sectors) + " sectors from " +
                    std::to_string(m.from) + " to " + std::to_string(m.to));
    f.FatData_OUT.assign(r.slots);
    f.Sector_Table = std::move(r.table);
    // A second compaction in one run starts from places the card does not hold yet; on
    // generation III the run programs from the bottom, which keeps the plan only for moves down.
    const bool pairs_from_bottom =
        f.Device_Generation == Generation::KDX3 &&
        std::any_of(r.chunks.begin(), r.chunks.end(),
                    [](const catalogue::MoveChunk& c) { return c.move.to > c.move.from; });
    if (f.Source_Is_Card || pairs_from_bottom)
        f.Compaction_Chunks.clear();
    else
        f.Compaction_Chunks = std::move(r.chunks);
    // Every sector is programmed from the new image from now on, queued data included.
    f.Source_Is_Card = true;
    f.Form_Wait.Label_WaitInfo.caption = f.Msg_A(msg::kFreeSpaceAdjustFinish);
    leave();
    return std::move(r.image);
}

}  // namespace

Stream TForm_MAIN::Function_SpaceAscendAdj(const Stream& card_image) {
    return run_compaction(*this, card_image, catalogue::compact_downwards);
}

Stream TForm_MAIN::Function_SpaceDescendAdj(const Stream& card_image) {
    return run_compaction(*this, card_image, catalogue::compact_upwards);
}

}  // namespace kadexa
