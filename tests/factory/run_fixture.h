// RunFixture: a detected simulated card for the programming runs, with what reaches its flash
// recorded in order, a relay that can rework the card's framed answers, and a queue helper
// that marks sectors of loaded data the way an install does.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "core/app/check_values.h"
#include "device/device_fixture.h"
#include "support/card_image_builder.h"

namespace kadexa::test {

// The flash blocks written, in the order the card wrote them (repeats of one block folded).
class WriteOrder final : public sim::StoreBacking {
public:
    std::vector<std::uint64_t> blocks;
    void write(sim::BlockKey key, std::uint32_t, std::span<const std::uint8_t>) override {
        if (blocks.empty() || blocks.back() != key) blocks.push_back(key);
    }
    void erase(sim::BlockKey) override {}
    void erase_all() override {}
    // Position of the last write of key; nullopt when it was never written.
    std::optional<std::size_t> last(std::uint64_t key) const {
        for (std::size_t i = blocks.size(); i-- > 0;)
            if (blocks[i] == key) return i;
        return std::nullopt;
    }
    std::optional<std::size_t> first(std::uint64_t key) const {
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i] == key) return i;
        return std::nullopt;
    }
};

// The card behind a relay. While a rework is set, the card's output is cut into frames of
// generations I-II (length byte 0x80 + n, n bytes, sum) and each frame passes through it;
// a rework that returns nothing swallows the frame.
class Relay final : public SerialPeer {
public:
    explicit Relay(SerialPeer& card) : card_(card) {}
    std::function<std::optional<Bytes>(const Bytes& frame)> rework;
    std::vector<Bytes> host_writes;  // each write of the host, as it reached the card
    std::function<void()> on_write;  // called before each write reaches the card
    std::function<bool(const Bytes& write)> swallow;  // true: the write never reaches the card

    std::size_t writes_of(const Bytes& bytes) const {
        return static_cast<std::size_t>(std::count(host_writes.begin(), host_writes.end(), bytes));
    }

    void line_settings(const LineSettings& s) override { card_.line_settings(s); }
    void receive(const std::uint8_t* data, std::size_t length, std::uint64_t now_ms) override {
        if (on_write) on_write();
        host_writes.emplace_back(data, data + length);
        if (swallow && swallow(host_writes.back())) return;
        card_.receive(data, length, now_ms);
    }
    std::uint64_t next_output_ms() const override { return card_.next_output_ms(); }
    bool connected() const override { return card_.connected(); }
    Bytes take_output(std::uint64_t now_ms) override {
        Bytes out = card_.take_output(now_ms);
        if (!rework) return out;
        pending_.insert(pending_.end(), out.begin(), out.end());
        Bytes passed;
        while (!pending_.empty()) {
            const std::size_t size = (pending_[0] & 0x7F) + 2u;
            if (pending_.size() < size) break;
            const Bytes frame(pending_.begin(),
                              pending_.begin() + static_cast<std::ptrdiff_t>(size));
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(size));
            if (auto changed = rework(frame))
                passed.insert(passed.end(), changed->begin(), changed->end());
        }
        return passed;
    }

    // The frame with its payload byte i set to v and its sum made good again.
    static Bytes with_byte(Bytes frame, std::size_t i, std::uint8_t v) {
        frame[i] = v;
        std::uint8_t sum = 0;
        for (std::size_t k = 0; k + 1 < frame.size(); ++k)
            sum = static_cast<std::uint8_t>(sum + frame[k]);
        frame.back() = sum;
        return frame;
    }

private:
    SerialPeer& card_;
    Bytes pending_;
};

// 64 KB whose bytes depend on seed, so that no two queued sectors are alike.
inline Bytes sector_data(std::uint8_t seed) {
    Bytes b(65536);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(seed * 31 + i * 7 + i / 253);
    return b;
}

class RunFixture : public DeviceFixture {
public:
    WriteOrder writes;
    std::unique_ptr<Relay> relay;
    SimPeer* sim = nullptr;

    // The window goes first: closing it still talks to the card through the relay.
    ~RunFixture() {
        form.reset();
        if (sim) sim->cartridge().flash().set_backing(nullptr);
    }

    // A card of generation gen (1..5) holding what make_blocks lays out for its size,
    // detected through the relay; the flash writes are recorded from then on.
    TForm_MAIN& detect(int gen, const std::function<CardBlocks(std::uint32_t sectors)>& make_blocks,
                       BuildSettings build = {}) {
        sim::Config c;
        c.generation = gen;
        cards.push_back(std::make_unique<SimPeer>(c));
        sim = cards.back().get();
        load_card_image(
            sim->cartridge().flash(),
            make_blocks(static_cast<std::uint32_t>(sim->cartridge().geometry().sectors)));
        relay = std::make_unique<Relay>(*sim);
        bus.attach("COM1", relay.get());
        TForm_MAIN& f = detected("COM1", build);
        sim->cartridge().flash().set_backing(&writes);
        return f;
    }
    // The simulator's generation V (7968 sectors, table pairs 7992/7993 to 7998/7999) with
    // the system software in logical sectors 0 and 1 and its table in the highest pair.
    TForm_MAIN& detect_mapped_card(BuildSettings build = {}) {
        return detect(
            5,
            [](std::uint32_t) {
                return CardImageBuilder(7968, true)
                    .entry(fat_entry(2, "OBDII", 0, 2))
                    .table_at(7998, 7999)
                    .build();
            },
            build);
    }
    // A card of generation gen with the system software in sectors 0 and 1 only.
    TForm_MAIN& detect_system_card(int gen, BuildSettings build = {}) {
        return detect(
            gen,
            [](std::uint32_t sectors) {
                return CardImageBuilder(sectors).entry(fat_entry(2, "OBDII", 0, 2)).build();
            },
            build);
    }

    // The loaded software entry name at logical sectors start.. with distinct data, marked to
    // be written and added to the working catalogue; the catalogue must be written.
    std::vector<Bytes> queue(const std::string& name, std::uint32_t start, std::uint32_t count) {
        TForm_MAIN& f = *form;
        std::vector<Bytes> data;
        for (std::uint32_t k = 0; k < count; ++k) {
            const auto source = static_cast<std::uint16_t>(f.Load_Image.size() / 65536);
            data.push_back(sector_data(static_cast<std::uint8_t>(start + k)));
            f.Load_Image.insert(f.Load_Image.end(), data.back().begin(), data.back().end());
            const CheckPair pair = check_pair(data.back());
            f.Sector_Table[start + k] = SectorRecord{1, 1, pair.sum, pair.xr, source};
        }
        const int slot = ++f.FatHeader_OUT.EntryCount;
        f.FatData_OUT[static_cast<std::size_t>(slot)] = fat_entry(2, name, start, count);
        f.Image_Sector_Count =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(f.Device_SectorCount, 0xFFFF));
        f.FatDirty = true;
        return data;
    }
};

}  // namespace kadexa::test
