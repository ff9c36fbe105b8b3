// Order record files: reading one, and the one way every writer changes one. A change is
// read, applied and written under the record lock, and the new file replaces the old at
// once, so the poll and the download thread never lose each other's lines.
// Example: change_record(lock, path, [](RecordLines& l) { set_record_value(l, url, "2"); });
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "core/download/order_record.h"

namespace kadexa::order {

enum class RecordRead { Ok, Missing, Unreadable };
RecordRead read_record_file(const std::string& path, RecordLines& lines);

enum class RecordChange {
    Written,
    Unchanged,   // the change asked for no write
    Missing,     // no record, and the change does not create one
    Unreadable,  // the record could not be read; nothing written
    Unwritable,  // the new record could not be written; the old one is kept
};

// change gets the record's lines (empty when there is none and create is set) and edits
// them; returning false leaves the file untouched.
RecordChange change_record(std::mutex& lock, const std::string& path,
                           const std::function<bool(RecordLines&)>& change, bool create = false);

// Writes lines as the whole record, under the lock.
RecordChange replace_record(std::mutex& lock, const std::string& path, const RecordLines& lines);

}  // namespace kadexa::order
