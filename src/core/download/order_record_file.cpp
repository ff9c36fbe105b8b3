// Order record files, read whole and replaced atomically.
#include "core/download/order_record_file.h"

#include <sys/stat.h>

#include <fstream>

#include "core/app/atomic_file.h"
#include "core/download/file_list.h"

namespace kadexa::order {

namespace {

// A record is a few lines per file of one order; anything larger is not a record.
constexpr off_t kMaxRecordBytes = 16 * 1024 * 1024;

// The commit runs only after a successful write, and a failure of either gives false, which both
// callers report as Unwritable. It takes no lock itself: change_record and replace_record already
// hold it.
bool write_lines(const std::string& path, const RecordLines& lines) {
    AtomicFile out(path);
    return out.write(record_text(lines)) && out.commit();
}

}  // namespace

RecordRead read_record_file(const std::string& path, RecordLines& lines) {
    // Cleared before the first check, so a Missing record leaves no old lines behind;
    // change_record with create starts from that empty list.
    lines.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return RecordRead::Missing;
    // Tested before the open, since opening a pipe could block. A record of exactly 16 MiB is
    // still read.
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxRecordBytes) return RecordRead::Unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) return RecordRead::Unreadable;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return RecordRead::Unreadable;
    lines = split_lines(text);
    return RecordRead::Ok;
}

RecordChange change_record(std::mutex& lock, const std::string& path,
                           const std::function<bool(RecordLines&)>& change, bool create) {
    // Held over the read, the change and the write. The mutex is not recursive, so change must not
    // call change_record or replace_record with the same lock.
    const std::lock_guard hold(lock);
    RecordLines lines;
    switch (read_record_file(path, lines)) {
        case RecordRead::Ok:
            break;
        case RecordRead::Missing:
            if (!create) return RecordChange::Missing;
            break;
        case RecordRead::Unreadable:
            return RecordChange::Unreadable;
    }
    if (!change(lines)) return RecordChange::Unchanged;
    return write_lines(path, lines) ? RecordChange::Written : RecordChange::Unwritable;
}

RecordChange replace_record(std::mutex& lock, const std::string& path, const RecordLines& lines) {
    // Nothing is read first, so even an unreadable record can be replaced.
    const std::lock_guard hold(lock);
    return write_lines(path, lines) ? RecordChange::Written : RecordChange::Unwritable;
}

}  // namespace kadexa::order
