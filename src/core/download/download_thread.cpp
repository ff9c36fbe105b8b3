// The download thread: size query, resume, body GET with periodic saves, unpack, record mark,
// slot release.
#include "core/download/download_thread.h"

#include <sys/stat.h>

#include "core/app/atomic_file.h"
#include "core/download/download_library.h"
#include "core/download/order_record_file.h"
#include "core/download/resume_rules.h"

namespace kadexa {

namespace {

// More equal work events than this in a row end the transfer.
constexpr int kStallLimit = 15;

// True for a directory as well as a file, and false whenever stat fails, whatever the reason.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A string of 12 characters or fewer comes back whole; "abcdefghijklmnop" gives "efghijklmnop".
std::string tail12(const std::string& s) {
    return s.size() > 12 ? s.substr(s.size() - 12) : s;
}

}  // namespace

TMyThread::TMyThread(std::unique_ptr<HttpClient> http, Post post)
    : HTTP(std::move(http)), post_(std::move(post)) {}

// The thread's function works on this object's members, so it must have returned before they are
// destroyed. Cancelling first keeps the join from waiting for the rest of a transfer.
TMyThread::~TMyThread() {
    if (thread_.joinable()) {
        Cancel();
        thread_.join();
    }
}

void TMyThread::Start() {
    thread_ = std::thread([this] {
        Execute();
        // Posted only after Execute is done with the object, so the main loop may then wait for
        // the thread and destroy it. A direct call of Execute posts nothing.
        if (OnTerminate) post_(OnTerminate);
    });
}

void TMyThread::WaitFor() {
    // A thread cannot join itself, so a call from the download thread returns at once.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TMyThread::Cancel() {
    // The flag is set before the request is broken off, so Execute finds it set when the request
    // returns. Unlike the client's own cancel state, which release_slot resets, it stays set.
    Cancelled.store(1);
    if (HTTP) HTTP->cancel();
}

void TMyThread::show(const std::string& text) {
    // The hook and the text are copied into the task, which may run after this object is gone.
    if (Show_Message) post_([show = Show_Message, text] { show(text); });
}

// Runs inside the body GET, on the thread that runs Execute, so the buffer needs no lock here;
// Position is atomic because the watchdog reads it.
void TMyThread::Work_Handler(std::int64_t n) {
    if (Stall_Count > kStallLimit) {
        // Ended the way the watchdog ends a transfer; said once, on the main loop.
        if (!stall_reported_.exchange(true)) {
            Cancel();
            if (Show_Stall)
                post_([show = Show_Stall, text = "stall:" + tail12(URL) +
                                                 std::to_string(Position.load())] { show(text); });
        }
        return;
    }
    if (n == Last_Work_Count)
        ++Stall_Count;
    else
        Last_Work_Count = n;
    // n counts only this request's bytes. With a resume at 1000 and n at 500, Position becomes
    // 1500.
    Position.store(Resume_Start + n);
    const auto save = dl::save_point(n, Position.load(), Last_Saved);
    // No save point means nothing is due to be written yet.
    if (!save || !Buffer) return;
    Last_Saved = *save;
    // The failure is only noted here; the sink in Execute sees the flag at the next delivery and
    // ends the request.
    if (!Buffer->save_prefix(Last_Saved)) save_failed_ = true;
}

void TMyThread::release_slot(dl::DownloadTrace& trace, bool traced) {
    if (traced) trace.add("http_finished");
    // A cancellation must not stop the release: the server counts the slot as taken.
    HTTP->reset_cancel();
    std::string reply;
    if (!HTTP->get_text(End_URL, reply).ok) trace.add("http_finished,exception!!!");
}

void TMyThread::Execute() {
    dl::DownloadTrace trace(Trace_Dir + "debug_trace.ini");
    if (!trace.load()) show("AD:file exception 2!!");

    // 2. The size; the fallback server only supplies the bytes, the record keeps URL.
    std::string source = URL;
    std::int64_t length = -1;
    if (!HTTP->head(URL, length).ok) {
        length = -1;
        if (!HTTP->head(Fallback_URL, length).ok) {
            // The slot was granted for this transfer: give it back, or the server loses it.
            release_slot(trace);
            if (!trace.save()) show("AD:file exception 2!!");
            return;
        }
        source = Fallback_URL;
    }
    Total_Size.store(length);

    // 3.-4.
    trace.add("create_file:" + Local_Path);
    trace.save();
    Buffer.emplace(Local_Path + ".tmp");
    const std::int64_t partial = Buffer->partial_size();
    if (partial < 0) {
        trace.add("create_file:exception!!!");
        release_slot(trace);
        Buffer.reset();
        trace.save();
        return;
    }
    const std::int64_t start = dl::resume_start(partial, length);
    Buffer->start_at(start);
    Resume_Start = start;

    // 5.
    Busy.store(1);
    trace.add("http_get:" + source);
    trace.save();
    save_failed_ = false;
    const HttpResult got = HTTP->get_to_sink(
        source, start,
        [this](std::span<const std::byte> bytes) {
            if (save_failed_) return false;
            Buffer->append(bytes);
            return true;
        },
        [this](std::int64_t n) { Work_Handler(n); });

    // 6.
    if (!got.ok) {
        trace.add("http_get:exception!!!");
        trace.save();
        release_slot(trace);
        Busy.store(0);
        Buffer.reset();
        trace.save();
        return;
    }
    // 7.
    if (!Buffer->finish(Local_Path)) {
        trace.add("create_file:exception!!!");
        release_slot(trace);
        Busy.store(0);
        Buffer.reset();
        trace.save();
        return;
    }
    Busy.store(0);

    // 8.
    Buffer.reset();
    if (!Cancelled.load() && exists(Local_Path)) {
        trace.add("unzip_file");
        Unzip();
        trace.add("update_info_file");
        Update_Info_File();
    }
    // 9. Only a failed release is traced here.
    release_slot(trace, false);
    trace.save();
    Busy.store(0);
}

void TMyThread::Unzip() {
    const dl::UnzipOutcome out = dl::Unzip_Downloaded(Local_Path, Unzip_Limit);
    switch (out.result) {
        case dl::UnzipResult::NotArchive:
        case dl::UnzipResult::Extracted:
            return;
        case dl::UnzipResult::TooLarge:
            show("AD:archive not unpacked, " + out.detail + ": " + Local_Path);
            return;
        case dl::UnzipResult::Failed:
            show("AD:archive not unpacked (" + out.detail + "): " + Local_Path);
            return;
    }
}

void TMyThread::Update_Info_File() {
    // Gives change_record something to lock when the creator set no Record_Lock; it then keeps
    // nobody else out.
    std::mutex unshared;
    const auto changed = order::change_record(
        Record_Lock ? *Record_Lock : unshared, Info_Path, [&](order::RecordLines& lines) {
            for (std::string& line : lines) {
                // Compared with URL even when the bytes came from Fallback_URL, since the record
                // knows the file by URL alone. The first matching line is changed and the search
                // ends.
                if (order::split_record_line(line).name != URL) continue;
                line = URL + "=" + std::string(order::kDone);
                return true;
            }
            return false;
        });
    switch (changed) {
        case order::RecordChange::Written:
        case order::RecordChange::Unchanged:
            return;
        case order::RecordChange::Unreadable:
            show("AD:file exception 1");
            return;
        case order::RecordChange::Unwritable:
            show("AD:file exception 3");
            return;
        case order::RecordChange::Missing:
            break;
    }
    // The record went away: leave a note of where the download stood.
    const std::string note =
        "percent=0\r\nstep=" + std::to_string(Position.load()) + "\r\nfile=" + URL + "\r\n";
    // Everything is captured by value because this object may be destroyed before the main loop
    // runs the task. The write returns an error text, so a non-empty result means failure.
    post_([path = Trace_Dir + "debug1.txt", note, show = Show_Message] {
        if (!write_file_atomically(
                 path, std::span(reinterpret_cast<const std::uint8_t*>(note.data()), note.size()))
                 .empty() &&
            show)
            show("AD:file except 5!!");
    });
}

}  // namespace kadexa
