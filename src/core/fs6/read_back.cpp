// Reading generation-6 files back to the PC: one node's units followed through its chain and
// saved under a cleaned name (screenshots cut to their picture), and the selected rows of a
// list read one after another.
#include <chrono>
#include <ctime>
#include <filesystem>

#include "core/app/atomic_file.h"
#include "core/app/helpers.h"
#include "core/fs6/fs6_install_state.h"
#include "core/fs6/read_back_file.h"
#include "core/ui/folder_list.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// A button click turns the selected list rows into directory nodes, and the node reader follows
// each node's unit chain, gathers the bytes, reshapes screenshots and writes one PC file. Unit
// bytes arrive through the shared member Bulk_Stream, so they are appended to a local buffer
// before the next unit is requested. Read_Log grows across the whole selection and reaches the
// memo once, at the end. Print mode differs in accepting just screenshots and in giving them
// time-stamped, unused names.
constexpr int kModePrint = 2;

void info(TForm_MAIN& f, const std::string& text) {
    f.dialogs.message_box(BoxKind::Information, "Kadexa", text, BoxButtons::Ok);
}

// Decides by names, not by IDs alone: the parent must be unnamed, and it must be node 0 or have an
// unnamed parent itself. An ID past the table counts as unnamed, which keeps a bad ParentID from
// indexing outside Dir.
bool lies_in_root(const fs6::Tables& t, const fs6::KDX6_DirTable& node) {
    const auto name_of = [&t](std::uint32_t id) {
        return id < t.M() ? fs6::node_name(t.Dir[id]) : std::string_view{};
    };
    const std::uint32_t parent = node.ParentID;
    const std::uint32_t grandparent = parent < t.M() ? t.Dir[parent].ParentID : 0;
    return name_of(parent).empty() && (parent == 0 || name_of(grandparent).empty());
}

// Digits and "_" only, so that the name cleaning keeps it.
std::string local_time_text() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &tm);
    return buf;
}

// The time goes before the extension, so the converter still knows the picture by it.
std::string stamped_name(const std::string& name, const std::string& stamp) {
    // Splits at the last dot: "a.b.raw4" with stamp "S" becomes "a.b_S.raw4".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + "_" + stamp;
    return name.substr(0, dot) + "_" + stamp + name.substr(dot);
}

// Two pictures of one name printed within a second must not share a PC file.
std::string unused_name(const std::string& dir, const std::string& name) {
    // The error_code overload does not throw; a failed lookup gives false, so the name then counts
    // as unused. dir must be empty or end in "/", because the two strings are simply joined.
    std::error_code ec;
    if (!std::filesystem::exists(dir + name, ec)) return name;
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 2;; ++n) {
        const std::string candidate = stem + "_" + std::to_string(n) + ext;
        if (!std::filesystem::exists(dir + candidate, ec)) return candidate;
    }
}

}  // namespace

bool TForm_MAIN::KDX6_Read_File_from_CardMemory(std::uint32_t node, const std::string& directory,
                                                int mode, const std::string& target_name) {
    const fs6::Tables& t = KDX6_Tables;
    if (node >= t.M() || fs6::kind_of(t.Dir[node]) != fs6::kFile) {
        info(*this, "It isnt file type");
        return false;
    }
    const fs6::KDX6_DirTable& e = t.Dir[node];
    fs6_install().Read_Log += ",size=" + std::to_string(e.UnitCount) + ",";
    Stream data;
    std::uint32_t u = e.FirstUnit;
    for (std::uint32_t i = 0; i < e.UnitCount; ++i) {
        if (i > 0) u = t.UnitAllocTable[u];
        // A chain that ends early or leaves the data units is never followed further.
        if (u == 0 || !t.is_data_unit(u)) {
            if (Edition == 0) info(*this, "sector is 0, its error");
            return false;
        }
        if (!KDX6_Function_ReadSector(u, false) || Bulk_Stream.empty()) {
            info(*this, "read sector error");
            return false;
        }
        fs6_install().Read_Log += "(" + std::to_string(u) + ")->";
        data.insert(data.end(), Bulk_Stream.begin(), Bulk_Stream.end());
    }

    std::string name = fs6::default_read_name(fs6::node_name(e), lies_in_root(t, e));
    if (!target_name.empty()) name = target_name;
    const fs6::ScreenshotKind shot = fs6::screenshot_kind(name);
    data = fs6::saved_bytes(std::move(data), shot);
    if (mode == kModePrint) {
        if (shot == fs6::ScreenshotKind::None) {
            info(*this, "This file can not be printed!!!");
            return false;
        }
        name = stamped_name(name, local_time_text());
    }
    std::string dir = fs6::clean_directory(directory);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    name = fs6::clean_file_name(name);
    if (mode == kModePrint) name = unused_name(dir, name);
    if (!dir.empty() && !Make_Dir_Path(dir)) {
        info(*this, "cannot create " + dir);
        return false;
    }
    if (const std::string why = write_file_atomically(dir + name, data); !why.empty()) {
        info(*this, "cannot write " + dir + name + ": " + why);
        return false;
    }
    fs6_install().Read_Log += ",file_name=" + name + "******";
    fs6_install().Last_Read_File = dir + name;
    if (fs6_install().Print_File_List) fs6_install().Print_File_List->push_back(dir + name);
    return true;
}

bool TForm_MAIN::Read_File_function(const std::string& directory, const std::string& target_name,
                                    const std::string& list_name, int mode) {
    const ListView& list =
        list_name == "list_view_print" ? ListView_FAT_PrintScreen : ListView_FAT_OUT;
    const bool was_busy = Operation_Busy;
    Operation_Busy = true;
    bool ok = false;
    const std::vector<std::string> keys = ui::selected_keys(list);
    fs6_install().Read_Log.clear();
    for (const std::size_t k : ui::items_of_rows(ShowItems_OUT, keys)) {
        const ui::FAT_ShowItem& item = ShowItems_OUT[k];
        for (std::int32_t j = 0; j < item.IndexCount && j < std::int32_t{ui::kMaxGroup}; ++j) {
            const std::uint16_t slot = item.Index[static_cast<std::size_t>(j)];
            if (slot < 1 || slot > FatHeader_OUT.EntryCount) continue;
            const KDX_FatData& entry = FatData_OUT[slot];
            fs6_install().Read_Log += "index=" + std::to_string(entry.NodeId);
            if (mode == kModePrint && item.Name.find(".raw") == std::string::npos) {
                info(*this, "This file can not be printed!!!");
                continue;
            }
            ok = KDX6_Read_File_from_CardMemory(static_cast<std::uint32_t>(entry.NodeId), directory,
                                                mode, target_name);
        }
    }
    if (!keys.empty()) Memo1.add(fs6_install().Read_Log);
    Operation_Busy = was_busy;
    return ok;
}

void TForm_MAIN::Button_Read_FileClick() {
    Read_File_function("", "", "list_view_out", 0);
}

}  // namespace kadexa
