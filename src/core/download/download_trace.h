// DownloadTrace: "debug_trace.ini", the download thread's list of what it did, kept across
// downloads: loaded at the start of a run, lines appended, the whole list saved back.
// Example: DownloadTrace t(dir + "debug_trace.ini"); t.load(); t.add("http_finished"); t.save();
#pragma once

#include <string>
#include <vector>

namespace kadexa::dl {

class DownloadTrace {
public:
    explicit DownloadTrace(std::string path) : path_(std::move(path)) {}
    // false when the file exists and cannot be read.
    bool load();
    void add(std::string line) { lines_.push_back(std::move(line)); }
    // false when the file cannot be written.
    bool save() const;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::string path_;
    std::vector<std::string> lines_;
};

}  // namespace kadexa::dl
