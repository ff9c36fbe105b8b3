// ScriptedPeer: the far end of an in-process port that answers each write from a script
// (chunks with delays), records what was written and can be unplugged.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "core/link/serial_port.h"

namespace kadexa::test {

using Bytes = std::vector<std::uint8_t>;

// One chunk of an answer, due delay_ms after the write that asked for it.
struct TimedChunk {
    std::uint64_t delay_ms = 1;
    Bytes bytes;
};
using Reply = std::vector<TimedChunk>;  // empty: stay silent

struct PeerWrite {
    std::uint64_t at_ms;
    Bytes bytes;
};

class ScriptedPeer final : public SerialPeer {
public:
    // Answers for the writes in order; when the script runs out, respond() decides (silent
    // when it is not set).
    std::deque<Reply> replies;
    std::function<Reply(const Bytes& written)> respond;
    bool plugged = true;

    std::vector<PeerWrite> writes;
    std::vector<LineSettings> settings_seen;

    static Reply once(Bytes bytes, std::uint64_t delay_ms = 1) {
        return Reply{TimedChunk{delay_ms, std::move(bytes)}};
    }
    // Bytes the peer sends at an absolute time, asked for or not.
    void push(std::uint64_t at_ms, Bytes bytes) { out_.emplace(at_ms, std::move(bytes)); }

    void line_settings(const LineSettings& settings) override {
        settings_seen.push_back(settings);
        out_.clear();  // a reopened port starts empty
    }
    void receive(const std::uint8_t* data, std::size_t length, std::uint64_t now_ms) override {
        Bytes written(data, data + length);
        Reply reply;
        if (!replies.empty()) {
            reply = std::move(replies.front());
            replies.pop_front();
        } else if (respond) {
            reply = respond(written);
        }
        for (auto& c : reply) push(now_ms + c.delay_ms, std::move(c.bytes));
        writes.push_back({now_ms, std::move(written)});
    }
    std::uint64_t next_output_ms() const override {
        return out_.empty() ? UINT64_MAX : out_.begin()->first;
    }
    std::vector<std::uint8_t> take_output(std::uint64_t now_ms) override {
        Bytes chunk;
        while (!out_.empty() && out_.begin()->first <= now_ms) {
            const Bytes& b = out_.begin()->second;
            chunk.insert(chunk.end(), b.begin(), b.end());
            out_.erase(out_.begin());
        }
        return chunk;
    }
    bool connected() const override { return plugged; }

private:
    std::multimap<std::uint64_t, Bytes> out_;
};

}  // namespace kadexa::test
