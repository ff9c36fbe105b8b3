// Program_BN2 and BN2_do_delete_list: a bundle installed into the generation-6 file system
// at once, entry by entry, a first "delete_list" entry deleting files instead; the tables are
// written once at the end.
#include <filesystem>

#include "core/app/message_ids.h"
#include "core/commands/commit_run.h"
#include "core/commands/commit_to_card.h"
#include "core/commands/queued_job.h"
#include "core/device/gen6_source_state.h"
#include "core/files/bn2_bundle.h"
#include "core/files/sector.h"
#include "core/fs6/fs6_install_state.h"
#include "core/fs6/nodes.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr std::string_view kMagic = "KorvBN2";
constexpr std::size_t kMaxDeleteListPath = 4096;

void box(TForm_MAIN& f, BoxKind kind, const std::string& text) {
    f.dialogs.message_box(kind, "Kadexa", text, BoxButtons::Ok);
}

files::ByteReader stream_reader(std::ifstream& in) {
    return [&in](std::uint64_t offset, std::span<std::uint8_t> out) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        return static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
    };
}

// Closes the bundle and clears the busy flag on every way out.
class BundleRun {
public:
    explicit BundleRun(TForm_MAIN& f) : f_(f) { f_.Operation_Busy = true; }
    ~BundleRun() {
        if (f_.gen6_source().Bundle_Stream.is_open()) f_.gen6_source().Bundle_Stream.close();
        f_.gen6_source().Bundle_Stream.clear();
        f_.Operation_Busy = false;
    }
    BundleRun(const BundleRun&) = delete;
    BundleRun& operator=(const BundleRun&) = delete;

private:
    TForm_MAIN& f_;
};

// The header's faults as the installer words them; true when the bundle may be read on.
bool header_accepted(TForm_MAIN& f, std::uint64_t size) {
    std::array<std::uint8_t, 10> header{};
    const std::size_t got = stream_reader(f.gen6_source().Bundle_Stream)(0, header);
    if (got < kMagic.size() ||
        !std::equal(kMagic.begin(), kMagic.end(), header.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
        box(f, BoxKind::Information, "BN2 file data error!!!");
        return false;
    }
    if (got < 8) {
        box(f, BoxKind::Information, "BN2 file data error!!!");
        return false;
    }
    if (header[7] < files::kBn2Version) {
        box(f, BoxKind::Warning, "BN2 file format is too old");
        return false;
    }
    if (header[7] > files::kBn2Version) {
        box(f, BoxKind::Warning, f.Msg_A(msg::kUpdateInstaller));
        return false;
    }
    return got == header.size() && (header[8] != 0 || header[9] != 0) && size >= 14;
}

fs6::KDX6_FILE_OP entry_request(const BN2DATA& e, int mode) {
    fs6::KDX6_FILE_OP op;
    op.ParentID = 0;
    op.UnitCount = static_cast<std::uint16_t>(files::sectors_for(e.DataLength));
    op.FileName = e.EntryName;
    op.DirPath = e.EntryDir;
    op.Hidden = mode == 1 ? 0 : 1;
    op.TypeByte = e.EntryTypeB;
    op.VersionNo = e.EntryVersion;
    op.SpareWord = 0;
    op.SourceSector = 0;
    op.ExistingID = 0;
    op.NodeKind = e.EntryKind;
    op.ExistPolicy = 3;
    op.SourceKind = 4;
    op.SourceFile = e.BundleFile;
    op.SourceOffset = {e.DataPos, 0};
    op.SourceLength = e.DataLength;
    return op;
}

}  // namespace

bool TForm_MAIN::Program_BN2(const std::string& file_name, int mode) {
    const BundleRun run(*this);
    OpenDialog1.filter = "Korvelin binary |*.bn2";
    gen6_source().Bundle_Offset = 0;
    if (gen6_source().Bundle_Stream.is_open()) gen6_source().Bundle_Stream.close();
    gen6_source().Bundle_Stream.clear();
    const std::int64_t size = GetFileSize(file_name);
    if (size > 0) gen6_source().Bundle_Stream.open(file_name, std::ios::binary);
    if (size <= 0 || !gen6_source().Bundle_Stream) {
        box(*this, BoxKind::Information, "BN2 file data error!!!");
        return false;
    }
    if (!header_accepted(*this, static_cast<std::uint64_t>(size))) return false;
    // Every entry is read before the first is installed: a bundle cut short installs nothing.
    const auto bundle = files::parse_bn2(stream_reader(gen6_source().Bundle_Stream),
                                         static_cast<std::uint64_t>(size), file_name);
    if (!bundle.ok() || bundle->entries.empty()) {
        box(*this, BoxKind::Information, "BN2 file data error!!!");
        return false;
    }
    BN2_Data = bundle->entries;
    fs6_install().Bundle_Units_Total =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(size) / 65536);
    fs6_install().Bundle_Units_Done = 0;
    BMWProgData_UI(6, file_name);

    // The entries are placed and written one by one, each a data step of the commit; the
    // tables follow once, after the last.
    bool all_created = true;
    const auto write_entries = [&](commands::CommitRun& commit) {
        for (std::size_t k = 0; k < BN2_Data.size(); ++k) {
            const BN2DATA& e = BN2_Data[k];
            gen6_source().Bundle_Offset = e.DataPos;
            Image_Sector_Count = static_cast<std::uint16_t>(files::sectors_for(e.DataLength));
            fs6::KDX6_FILE_OP op = entry_request(e, mode);
            if (k == 0 && e.EntryName == "delete_list") {
                BN2_do_delete_list(op);
                continue;
            }
            const std::string path =
                e.EntryDir.empty() ? e.EntryName : e.EntryDir + "\\" + e.EntryName;
            // An entry without room is left out and the next ones are still tried, but a
            // bundle with a file left out is not installed.
            if (!fs6::KDX6_Create_file(KDX6_Tables, op, Edition)) {
                Memo1.add("BN2 entry not created: " + path);
                all_created = false;
            }
            const std::size_t step = commit.add_data(
                {commands::StepKind::Data, path, commands::gen6_data_sectors(*this)});
            bool programmed = commit.start_data(step);
            if (programmed) {
                Image_From_Bundle = true;
                programmed = KDX6_Function_Program();
                Image_From_Bundle = false;
            }
            if (!programmed) {
                if (gen6_source().Bundle_Stream.is_open()) gen6_source().Bundle_Stream.close();
                return false;
            }
            commit.data_done(step);
        }
        if (gen6_source().Bundle_Stream.is_open()) gen6_source().Bundle_Stream.close();
        return true;
    };
    if (!commands::commit_to_card(*this, {.job = "bundle install",
                                          .list_card = false,
                                          .report = commands::Report::Silent,
                                          .write_data = write_entries}))
        return false;
    if (!all_created) return false;
    BMWProgData_UI(7, file_name);
    return true;
}

void TForm_MAIN::BN2_do_delete_list(const fs6::KDX6_FILE_OP& request) {
    std::ifstream in(request.SourceFile, std::ios::binary);
    if (!in) return;
    in.seekg(static_cast<std::streamoff>(std::uint64_t{request.SourceOffset[1]} << 32 |
                                         request.SourceOffset[0]));
    // The list lies within the entry's data: a path that runs past it ends the list.
    std::uint64_t left = request.SourceLength;
    for (;;) {
        std::string path;
        bool ended = false;
        char c = 0;
        while (left > 0 && path.size() < kMaxDeleteListPath && in.get(c)) {
            --left;
            if (c == '\0') {
                ended = true;
                break;
            }
            path += c;
        }
        if (!ended || path.empty()) return;
        const std::size_t last = path.rfind('\\');
        const std::string dir = last == std::string::npos ? std::string{} : path.substr(0, last);
        const std::string name = last == std::string::npos ? path : path.substr(last + 1);
        (void)fs6::KDX6_Delete_Node_By_Name(KDX6_Tables, dir, name);
    }
}

}  // namespace kadexa
