// Archive unpacking over libzip, with our own output names.
#include "core/download/unzip_file.h"

#include <zip.h>

#include <array>
#include <cstdio>
#include <memory>

#include "core/app/atomic_file.h"

namespace kadexa::dl {

namespace {

// Unpacks an archive into a single output file beside it. Unzip_File opens the archive, adds up
// the declared sizes, derives one target name through Extract_Rename and runs extract_entry for
// each entry that is not a folder. All entries share that target, so a later one replaces an
// earlier one, and they share one running byte count held against the limit. The archive is
// removed only after the last entry succeeded; each earlier return keeps it.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The search resumes behind the inserted text, so replacements are not scanned again: "zipzip"
// becomes "bnbn". from must not be empty, or the loop would never end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The slash is kept so that a name can be appended directly. A path without one gives an empty
// folder, which leaves the target relative to the current directory.
std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

struct ArchiveCloser {
    // zip_discard closes the archive without writing anything back, which suits one opened
    // read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// A backslash at the end counts too, as some archives use Windows separators. An entry without a
// name is treated as a file.
bool is_folder_entry(const zip_stat_t& st) {
    const std::string_view name = st.name ? st.name : "";
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// The sizes the archive declares; a lie is caught again while unpacking.
bool declared_size(zip_t* z, std::uint64_t limit, std::uint64_t& total) {
    total = 0;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Skipped here only for the sum; Unzip_File asks for the same entry again and fails if it
        // still cannot be read.
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        // An entry that declares no size adds nothing, so this sum is only an early test and the
        // count in extract_entry decides.
        if (st.valid & ZIP_STAT_SIZE) total += st.size;
        if (total > limit) return false;
    }
    return true;
}

UnzipOutcome extract_entry(zip_t* z, zip_uint64_t index, const std::string& target,
                           std::uint64_t limit, std::uint64_t& written) {
    // Local to this call, so the entry is closed before the archive it was opened from.
    const Entry entry(zip_fopen_index(z, index, 0));
    if (!entry) return {UnzipResult::Failed, zip_strerror(z)};
    AtomicFile out(target);
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), chunk.data(), chunk.size());
        if (n < 0) return {UnzipResult::Failed, zip_file_strerror(entry.get())};
        if (n == 0) break;
        // written runs on across entries: with a limit of 100, entries of 60 and 50 bytes stop in
        // the second at 110. The test comes before the write, so the chunk that exceeds the limit
        // is not written.
        written += static_cast<std::uint64_t>(n);
        if (written > limit)
            return {UnzipResult::TooLarge, "more than " + std::to_string(limit) + " bytes"};
        if (!out.write(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n))))
            return {UnzipResult::Failed, out.error()};
    }
    // Reached only when the entry was read to its end; every earlier return leaves the output
    // uncommitted.
    if (!out.commit()) return {UnzipResult::Failed, out.error()};
    return {UnzipResult::Extracted, {}};
}

}  // namespace

// The folder is cut off first so that its name is not changed, and lower case comes before the two
// replacements because they match exactly. "/d/[X]R47_Ford.ZIP" becomes "[x]r47_ford.zip", then
// "[x]r47_ford.bn", then "[x]ford.bn".
std::string Extract_Rename(std::string_view archive_path) {
    const auto slash = archive_path.rfind('/');
    std::string name =
        lower(slash == std::string_view::npos ? archive_path : archive_path.substr(slash + 1));
    name = replace_all(std::move(name), "zip", "bn");
    return replace_all(std::move(name), "r47_", "");
}

UnzipOutcome Unzip_File(const std::string& local_path, std::uint64_t limit) {
    int err = 0;
    // ZIP_CHECKCONS adds consistency checks, so a damaged archive can fail here already. Every
    // failure to open gives NotArchive, and err is not passed on.
    const Archive z(zip_open(local_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) return {UnzipResult::NotArchive, {}};
    std::uint64_t declared = 0;
    if (!declared_size(z.get(), limit, declared))
        return {UnzipResult::TooLarge, "more than " + std::to_string(limit) + " bytes"};

    const std::string name = Extract_Rename(local_path);
    // A file named just "r47_" loses its whole name, and the target would then be the folder
    // itself.
    if (name.empty() || name == "." || name == "..")
        return {UnzipResult::Failed, "no output name for " + local_path};
    const std::string target = folder_of(local_path) + name;
    std::uint64_t written = 0;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
            return {UnzipResult::Failed, zip_strerror(z.get())};
        // Extracting a folder entry would replace the target with an empty file.
        if (is_folder_entry(st)) continue;
        UnzipOutcome one =
            extract_entry(z.get(), static_cast<zip_uint64_t>(i), target, limit, written);
        if (one.result != UnzipResult::Extracted) return one;
    }
    // An archive already named like its software file is its own output: keep what was written.
    if (target != local_path) std::remove(local_path.c_str());
    // The result is ignored because there may be no partial file to remove.
    std::remove((local_path + ".tmp").c_str());
    return {UnzipResult::Extracted, std::to_string(written) + " bytes"};
}

}  // namespace kadexa::dl
