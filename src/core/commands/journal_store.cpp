// The journal folder's files: read with a bound, written through AtomicFile, removed with a
// sync of the folder so a closed record stays closed after a power cut.
#include "core/commands/journal_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/app/atomic_file.h"

namespace kadexa::commands {

namespace {

std::string folder_of(const std::string& data_dir) {
    return data_dir + "journal";
}

std::string file_name(const std::string& serial) {
    std::string out;
    for (const char c : serial)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
    return out.empty() ? std::string("card") : out;
}

std::string sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; their renames are then as safe as they get.
    if (rc != 0 && err != EINVAL) return std::strerror(err);
    return {};
}

std::string make_folder(const std::string& data_dir) {
    const std::string folder = folder_of(data_dir);
    if (::mkdir(folder.c_str(), 0700) == 0) return sync_folder(data_dir);
    if (errno != EEXIST) return std::strerror(errno);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "the journal folder " + folder + " is not a folder";
    return {};
}

}  // namespace

std::string record_path(const std::string& data_dir, const std::string& serial) {
    return folder_of(data_dir) + "/" + file_name(serial) + ".kdj";
}

StoredRecord load_record(const std::string& data_dir, const std::string& serial) {
    StoredRecord out;
    const std::string path = record_path(data_dir, serial);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return out;
    out.state = StoredRecord::State::Damaged;
    if (!S_ISREG(st.st_mode)) {
        out.problem = "the record is not a regular file";
        return out;
    }
    if (static_cast<std::uint64_t>(st.st_size) > max_record_bytes()) {
        out.problem = "the record is larger than any record";
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in && !in.eof()) {
        out.problem = "the record cannot be read";
        return out;
    }
    Result<JournalRecord> r = decode_record(bytes);
    if (!r.ok()) {
        out.problem = r.fault();
        return out;
    }
    if (r->serial != serial) {
        out.problem = "the record names another card";
        return out;
    }
    out.state = StoredRecord::State::Open;
    out.record = std::move(r).value();
    return out;
}

std::string save_record(const std::string& data_dir, const JournalRecord& record) {
    if (std::string why = make_folder(data_dir); !why.empty()) return why;
    const std::string path = record_path(data_dir, record.serial);
    return write_file_atomically(path, encode_record(record));
}

std::string remove_record(const std::string& data_dir, const std::string& serial) {
    const std::string path = record_path(data_dir, serial);
    if (::unlink(path.c_str()) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    return sync_folder(folder_of(data_dir));
}

}  // namespace kadexa::commands
