// AutoUpdate_program: every software file of an order folder loaded and installed into the
// connected cartridge through the file manager's own install command.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/app/message_ids.h"
#include "core/catalogue/fat_record.h"
#include "core/download/order_network.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace fs = std::filesystem;

namespace {

constexpr int kBnFilter = 1;  // the loader of .bn files

bool is_bn(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".bn";
}

// The file list box's view of a folder with the mask "*.bn": plain files, sorted by name.
std::vector<std::string> bn_files(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && is_bn(e.path())) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The names of the software the loaded set holds.
std::vector<std::string> loaded_names(const TForm_MAIN& f) {
    std::vector<std::string> names;
    const auto n = static_cast<std::size_t>(std::max(f.FatCount_IN, 0));
    for (const KDX_FatData& e : f.FatData_IN.first(n))
        if (e.Kind != 0) names.push_back(catalogue::fat_text(e.Name));
    return names;
}

void show_tabs(TForm_MAIN& f, bool on) {
    f.TabSheet2.tab_visible = on;
    f.TabSheet_Print.tab_visible = on;
}

}  // namespace

bool TForm_MAIN::AutoUpdate_program(const std::string& folder, bool show) {
    if (PageControl_KDX.active_page == "TabSheet1") return false;
    if (!Device_Connected || !Detect_Done) {
        if (show) Order_Message(*this, "Please plug(Re-plug) the SCANER to PC!!!");
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        Order_Message(*this, "Path not exist!!!");
        return false;
    }
    show_tabs(*this, false);
    PageControl_KDX.active_page = "TabSheet1";
    FileListBox1.caption = folder;
    int loaded = 0;
    for (const std::string& file : bn_files(folder)) {
        loop.pump(0);
        OpenDialog1.filter_index = kBnFilter;
        loaded += Function_LoadFromFile(file) ? 1 : 0;
    }
    ItemFAT_IN();
    Software_Loaded = loaded > 0;
    StaticText_Status1.caption.clear();
    const std::vector<std::string> names = loaded_names(*this);
    if (loaded > 0) Button_InstallClick();
    // Programmed means the install said so and the card now lists every loaded item: a run
    // that placed nothing (no system software on the card, say) must not mark the order.
    bool programmed = loaded > 0 && !names.empty() &&
                      StaticText_Status1.caption == Message_Cache[msg::kProgramOk];
    for (const std::string& name : names) programmed = programmed && Card_Lists(name);
    show_tabs(*this, true);
    FileListBox1.caption = Program_Dir;
    return programmed;
}

}  // namespace kadexa
