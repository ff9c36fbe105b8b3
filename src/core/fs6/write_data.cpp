// KDX6_Write_Data: one PC file written into the generation-6 tree (the folder installer's
// step), its data those of the file just loaded.
#include "core/fs6/nodes.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr int kBnFilter = 1;
constexpr std::uint8_t kReplaceIfNewer = 3;

// The folder from its first "BMWProgData" on, levels joined by "\"; empty when it has none.
std::string dir_path_of(std::string directory) {
    for (char& c : directory)
        if (c == '/') c = '\\';
    const std::size_t at = directory.find("BMWProgData");
    if (at == std::string::npos) return {};
    std::string path = directory.substr(at);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

std::string without_first_bin(std::string name) {
    if (const std::size_t at = name.find(".bin"); at != std::string::npos) name.erase(at, 4);
    return name;
}

}  // namespace

bool TForm_MAIN::KDX6_Write_Data(const std::string& directory, const std::string& file_name) {
    Memo1.add("Program:" + directory + file_name);
    if (Device_Generation != Generation::KDX6 || OpenDialog1.filter_index == kBnFilter)
        return false;
    std::string dir = directory;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (!Function_LoadFromFile(dir + file_name)) return false;
    ListView_FAT_IN.items.clear();
    StaticText_TotalSelectSpace.caption.clear();
    FatCount_IN = 0;
    for (Button* b : {&Button_Program, &Button_Verify, &Button_CHECK, &Button_Auto})
        b->enabled = true;

    fs6::KDX6_FILE_OP op;
    op.UnitCount = Image_Sector_Count;
    op.FileName = without_first_bin(file_name);
    op.DirPath = dir_path_of(directory);
    op.ExistPolicy = kReplaceIfNewer;
    // The loader left the file as a plain image in Card_Image: the units are taken from there.
    op.SourceKind = 0;
    if (op.UnitCount == 0 || !fs6::KDX6_Create_file(KDX6_Tables, op, Edition).ok) return false;
    return KDX6_Function_Program();
}

}  // namespace kadexa
