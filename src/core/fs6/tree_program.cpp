// KDX6_Function_Program and Function_ProgramTree: the data units of every file node still to
// be programmed, depth first through the tree, with the progress display of each unit.
#include "core/app/hex_text.h"
#include "core/app/message_ids.h"
#include "core/device/gen6_source_state.h"
#include "core/factory/read_back.h"
#include "core/fs6/catalogue_walk.h"
#include "core/fs6/fs6_install_state.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Programs the data of changed files and keeps the display in step. KDX6_Function_Program counts
// the pending units, then Function_ProgramTree walks the nodes from the root and hands each dirty
// file to program_file, which follows the file's unit chain. Bundle files are described to
// KDX6_program_sector through shared form members, set before the call. The first failure ends the
// walk, and files not yet reached stay dirty for a later run.
constexpr int kEditionBmwInstaller = 3;

std::int32_t share(std::uint32_t done, std::uint32_t total, std::int32_t max) {
    // Nothing to do counts as finished, which also avoids a division by zero. The product is
    // formed in 64 bits so that large counts cannot overflow: 3 of 8 units with max 100 gives 37.
    if (total == 0) return max;
    return static_cast<std::int32_t>(std::uint64_t{done} * static_cast<std::uint32_t>(max) / total);
}

// Opens the file a bundle node's data lie in; false when it cannot be read.
bool open_source(TForm_MAIN& f, const fs6::KDX6_DirTable& node, bool& opened) {
    opened = false;
    if (f.Edition == kEditionBmwInstaller && f.gen6_source().Bundle_Stream.is_open()) return true;
    if (f.gen6_source().Bundle_Stream.is_open()) f.gen6_source().Bundle_Stream.close();
    f.gen6_source().Bundle_Stream.clear();
    f.gen6_source().Bundle_Stream.open(node.SourceFile, std::ios::binary);
    opened = static_cast<bool>(f.gen6_source().Bundle_Stream);
    return opened;
}

// One file's units, its chain followed through the table; false at the first failure.
bool program_file(TForm_MAIN& f, std::uint32_t id) {
    fs6::Tables& t = f.KDX6_Tables;
    fs6::KDX6_DirTable& node = t.Dir[id];
    node.DataDirty = 0;
    const bool bundle = node.SourceKind == 4;
    bool opened = false;
    if (bundle) {
        if (!open_source(f, node, opened)) {
            f.Memo1.add("cannot read " + node.SourceFile);
            return false;
        }
        f.gen6_source().Bundle_Offset =
            std::uint64_t{node.SourceOffset[1]} << 32 | node.SourceOffset[0];
        f.gen6_source().Bundle_Length = node.SourceLength;
    }
    bool ok = true;
    std::uint32_t u = node.FirstUnit;
    for (std::uint32_t i = 0; i < node.UnitCount && ok; ++i) {
        if (i > 0) u = t.UnitAllocTable[u];
        // A chain that leaves the data units is never written through.
        if (!t.is_data_unit(u)) {
            f.Memo1.add("KDX6 node " + std::to_string(id) + ": unit chain leaves the data space");
            ok = false;
            break;
        }
        f.Image_From_Bundle = bundle;
        ok = f.KDX6_program_sector(u, 0, node.SourceSector + i);
        f.Image_From_Bundle = false;
        ++f.fs6_install().Bundle_Units_Done;
        f.KDX6_DEVICE_UI_program_sector_count();
        if (!ok && f.Edition == 0)
            f.dialogs.message_box(BoxKind::Information, "Kadexa", "KDX6_program_sector() fail!!!",
                                  BoxButtons::Ok);
    }
    if (opened) f.gen6_source().Bundle_Stream.close();
    f.gen6_source().Bundle_Length = UINT64_MAX;
    return ok;
}

}  // namespace

std::uint32_t TForm_MAIN::KDX6_Function_program_size(std::uint32_t node) const {
    return static_cast<std::uint32_t>(fs6::dirty_units(KDX6_Tables, node));
}

// The start node's NextID is followed as well, so a start other than the root also covers the
// siblings after it.
bool TForm_MAIN::Function_ProgramTree(std::uint32_t node) {
    fs6::Tables& t = KDX6_Tables;
    const std::uint32_t m = t.M();
    std::vector<std::uint8_t> visited(m, 0);
    std::vector<std::uint32_t> stack{node};
    while (!stack.empty()) {
        const std::uint32_t x = stack.back();
        stack.pop_back();
        // Skipping visited nodes makes a loop in the links end, and the range test must come
        // before visited is indexed.
        if (x >= m || visited[x] != 0) continue;
        visited[x] = 1;
        const fs6::KDX6_DirTable& e = t.Dir[x];
        if (fs6::kind_of(e) == fs6::kFile && e.DataDirty != 0 && !program_file(*this, x))
            return false;
        // Children before the next sibling, as the tree is listed.
        if (e.NextID != 0) stack.push_back(e.NextID);
        // Pushed last and so popped first: for a directory with child 5 and sibling 9, node 5 and
        // all below it come before 9.
        if (fs6::kind_of(e) != fs6::kFile && e.FirstChild != 0) stack.push_back(e.FirstChild);
    }
    return true;
}

void TForm_MAIN::KDX6_DEVICE_UI_program_sector_count() {
    if (Edition == kEditionBmwInstaller) {
        BMWProgData_Show_Progress();
        return;
    }
    StaticText_PROG_FINISH.caption = files::hex_text(fs6_install().Units_Done, 8);
    ++fs6_install().Units_Done;
    for (ProgressBar* bar : {&ProgressBar1, &ProgressBar_PROG, &ProgressBar2, &ProgressBar6})
        bar->position = share(fs6_install().Units_Done, fs6_install().Units_Total, bar->max);
}

bool TForm_MAIN::KDX6_Function_Program() {
    if (KDX6_Tables.Dir.empty()) return false;
    const fs6::KDX6_DirTable& root = KDX6_Tables.root();
    if (root.DataDirty == 0 && root.EntryDirty == 0) return true;
    const bool was_enabled = Main_Window.enabled;
    Main_Window.enabled = false;
    SetPriority(2);
    Report_Phase(Message_Cache[msg::kProgramming]);
    const std::uint64_t start = clock.now_ms();
    for (ProgressBar* bar : {&ProgressBar1, &ProgressBar_PROG, &ProgressBar2}) bar->position = 0;
    StaticText_PROG_FINISH.caption = "00000000";
    fs6_install().Units_Done = 0;
    fs6_install().Units_Total = KDX6_Function_program_size(0);
    // The read-back compares what this run and the table writes after it put on the card.
    read_back().Written_Sectors.clear();

    const bool ok = Function_ProgramTree(0);
    Report_Result(Message_Cache[ok ? msg::kProgramOk : msg::kProgramFail], ok);
    StaticText_ProgramTime.caption = std::to_string(clock.now_ms() - start) + " ms";

    SetPriority(1);
    FatDirty = false;
    Main_Window.enabled = was_enabled;
    ui::select_top_node(TreeView_FAT_IN);
    TreeView_FAT_INChange();
    Button_DeleteINClick();
    return ok;
}

}  // namespace kadexa
