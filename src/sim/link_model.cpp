/*
 * Models timing by arithmetic on times the caller passes in. send gives each answer a start no
 * earlier than out_free_, the end of the one before; next_due and take then work out from start
 * and rate how much of the front answer has come through.
 */
#include "sim/link_model.h"

#include <algorithm>

namespace kadexa::sim {

Micros LinkModel::transfer(std::size_t length) const {
    if (config_.bytes_per_second == 0) return 0;
    const std::uint64_t rate = config_.bytes_per_second;
    // Rounded up, so nothing is due too early: 1 byte at 11520 bytes per second takes 87
    // microseconds.
    return (static_cast<std::uint64_t>(length) * 1'000'000 + rate - 1) / rate;
}

Micros LinkModel::arrive(std::size_t length, Micros written) {
    in_free_ = std::max(in_free_, written) + transfer(length);
    return in_free_;
}

void LinkModel::send(Bytes bytes, Micros ready) {
    if (bytes.empty()) return;
    // Latency overlaps with the wait for earlier answers and is not added to it.
    const Micros start = std::max(ready + config_.latency_us, out_free_);
    out_free_ = start + transfer(bytes.size());
    queued_ += bytes.size();
    queue_.push_back({std::move(bytes), start, 0});
}

std::size_t LinkModel::due_bytes(const Segment& segment, Micros now) const {
    const std::size_t size = segment.bytes.size();
    if (now < segment.start) return 0;
    if (now >= segment.start + transfer(size)) return size;
    if (size <= config_.chunk_bytes) return 0;
    const std::uint64_t elapsed = now - segment.start;
    const auto on_line = static_cast<std::size_t>(elapsed * config_.bytes_per_second / 1'000'000);
    // Only whole chunks count: 150 bytes across with chunks of 64 give 128.
    return on_line / config_.chunk_bytes * config_.chunk_bytes;
}

Micros LinkModel::next_due() const {
    if (queue_.empty()) return kNoTime;
    const Segment& front = queue_.front();
    const std::size_t size = front.bytes.size();
    if (size <= config_.chunk_bytes || config_.bytes_per_second == 0)
        return front.start + transfer(size);
    const std::size_t next =
        std::min(size, (front.sent / config_.chunk_bytes + 1) * config_.chunk_bytes);
    return front.start + transfer(next);
}

Bytes LinkModel::take(Micros now) {
    Bytes out;
    while (!queue_.empty()) {
        Segment& front = queue_.front();
        const std::size_t due = due_bytes(front, now);
        if (due > front.sent) {
            out.insert(out.end(), front.bytes.begin() + static_cast<std::ptrdiff_t>(front.sent),
                       front.bytes.begin() + static_cast<std::ptrdiff_t>(due));
            queued_ -= due - front.sent;
            front.sent = due;
        }
        // Answers behind start only after this one ends, so none of them can be due.
        if (front.sent < front.bytes.size()) break;
        queue_.pop_front();
    }
    return out;
}

void LinkModel::clear() {
    queue_.clear();
    queued_ = 0;
    out_free_ = 0;
}

void LinkModel::cancel_from(Micros when) {
    // Starts never fall along the queue, so the loop can stop at the first answer to keep.
    while (!queue_.empty() && queue_.back().start > when && queue_.back().sent == 0) {
        queued_ -= queue_.back().bytes.size();
        queue_.pop_back();
    }
    // An answer under way still holds the line beyond when.
    out_free_ = when;
    if (!queue_.empty())
        out_free_ = std::max(when, queue_.back().start + transfer(queue_.back().bytes.size()));
}

}  // namespace kadexa::sim
