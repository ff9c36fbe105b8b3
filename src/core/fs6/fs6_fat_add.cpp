// KDX6_Function_FATADD: the install command's placement on generation VI. Each catalogue
// entry of an IN item becomes a file node, replaced only by a newer version; the system
// software goes into node 1 in place.
#include <cstring>

#include "core/fs6/nodes.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Places catalogue entries of the IN side in the directory tables as file nodes.
// KDX6_Function_FATADD walks the given slots, request_for turns each entry into a request, and the
// request either overwrites node 1 or goes to KDX6_Create_file, which finds the directory and
// decides about an existing file. The changes are made in KDX6_Tables, in memory; no call here
// writes them to the card.
constexpr std::uint32_t kSystemNode = 1;
constexpr std::size_t kMaxDirPath = 94;
constexpr std::uint8_t kReplaceIfNewer = 3;

std::string text_of(const char* text, std::size_t room) {
    // Stops at the first zero byte or at room, so a full field without a terminator works.
    return {text, strnlen(text, room)};
}

fs6::KDX6_FILE_OP request_for(const KDX_FatData& e) {
    fs6::KDX6_FILE_OP op;
    if (e.Kind == 4) {
        op.FileName = text_of(e.BundleText.data(), e.BundleText.size());
        op.DirPath = text_of(e.BundleDesc.data(), e.BundleDesc.size());
    } else {
        op.FileName = catalogue::fat_text(e.Name);
        for (const FatText* line : {&e.Version, &e.VersionExt})
            if (const std::string t = catalogue::fat_text(*line); !t.empty())
                op.FileName += "\n" + t;
        // Byte 0 is the hidden flag, so the path starts at byte 1.
        op.DirPath = text_of(reinterpret_cast<const char*>(e.Info.data()) + 1, kMaxDirPath);
    }
    op.UnitCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(e.Sectors, 0xFFFF));
    op.TypeByte = e.Info[127];
    op.Hidden = e.Info[0];
    op.VersionNo = e.BundleVersion;
    op.SpareWord = 0;
    op.SourceSector = static_cast<std::uint16_t>(e.Start);
    // Counts just for the node 1 replacement; KDX6_Create_file sets its own ID.
    op.ExistingID = kSystemNode;
    op.NodeKind = 1;
    op.ExistPolicy = kReplaceIfNewer;
    op.SourceKind = e.Kind;
    op.SourceFile = e.BundleFile;
    op.SourceOffset = {e.BundlePos, e.BundlePosHigh};
    op.SourceLength = e.Kind == 4 ? e.BundleLength : UINT64_MAX;
    return op;
}

bool is_system_software(const TForm_MAIN& f, const KDX_FatData& e) {
    // An empty prefix would match every name.
    return !f.SystemFileName.empty() &&
           catalogue::fat_text(e.Name).compare(0, f.SystemFileName.size(), f.SystemFileName) == 0;
}

}  // namespace

bool TForm_MAIN::KDX6_Function_FATADD(std::span<const std::uint16_t> in_slots) {
    if (KDX6_Tables.Dir.size() <= kSystemNode) return false;
    bool ok = !in_slots.empty();
    for (const std::uint16_t slot : in_slots) {
        if (slot < 1 || slot > FatCount_IN) {
            ok = false;
            continue;
        }
        fs6::KDX6_FILE_OP op = request_for(FatData_IN[slot]);
        // Node 1 is the system software's slot while it holds a file.
        if (is_system_software(*this, FatData_IN[slot]) &&
            fs6::kind_of(KDX6_Tables.Dir[kSystemNode]) == fs6::kFile) {
            op.ParentID = KDX6_Tables.Dir[kSystemNode].ParentID;
            // The call stands before && so that an earlier failure does not skip it. No version is
            // compared on this path.
            ok = fs6::KDX6_Replace_file_byID(KDX6_Tables, op) && ok;
        } else {
            ok = fs6::KDX6_Create_file(KDX6_Tables, op, Edition).ok && ok;
        }
    }
    return ok;
}

}  // namespace kadexa
