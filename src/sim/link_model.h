// The serial link between host and card as the card sees it: bytes take time each way at
// the link's rate, every answer waits the link's latency, long answers arrive in USB-sized
// pieces, and answers leave one after another. Independent of any clock.
//
// Example: LinkModel link(cfg); link.send(answer, t); ... link.take(now) -> bytes due by now.
#pragma once

#include <deque>

#include "sim/config.h"
#include "sim/sim_types.h"

namespace kadexa::sim {

class LinkModel {
public:
    explicit LinkModel(const LinkConfig& config) : config_(config) {}

    // Host bytes written at `written` have all reached the card at the returned time.
    Micros arrive(std::size_t length, Micros written);
    // An answer the card has ready at `ready`; it starts after the latency and after every
    // earlier answer. An answer no longer than one USB packet arrives in one piece.
    void send(Bytes bytes, Micros ready);
    // When the next piece is due; kNoTime when nothing is queued.
    Micros next_due() const;
    // Every byte due by now, in order.
    Bytes take(Micros now);
    bool idle() const { return queue_.empty(); }
    // Answer bytes queued and not yet taken.
    std::size_t queued_bytes() const { return queued_; }
    // So many answers wait that a card would have stopped taking input long ago.
    bool saturated() const {
        return queued_ > kMaxQueuedBytes || queue_.size() > kMaxQueuedAnswers;
    }

    static constexpr std::size_t kMaxQueuedBytes = 1 << 20;
    static constexpr std::size_t kMaxQueuedAnswers = 16384;  // the longest self-test has 6145
    // A reopened port starts empty.
    void clear();
    // Drops answers that have not started by `when` (the card was reset meanwhile).
    void cancel_from(Micros when);

private:
    struct Segment {
        Bytes bytes;
        Micros start = 0;
        std::size_t sent = 0;
    };
    Micros transfer(std::size_t length) const;
    std::size_t due_bytes(const Segment& segment, Micros now) const;

    LinkConfig config_;
    std::deque<Segment> queue_;
    std::size_t queued_ = 0;
    Micros in_free_ = 0;
    Micros out_free_ = 0;
};

}  // namespace kadexa::sim
