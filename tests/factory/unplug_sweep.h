// Unplug sweep: an install onto a card that already holds software, cut after the card's
// k-th command or packet, then a fresh card over the same flash detected again and every
// entry its catalogue lists compared with what was installed: once as the card is, once after
// the window's offered recovery from the cut run's journal.
// Example: SweepJob job{...}; SweepTally t = run_sweep(job); EXPECT_EQ(t.lost, 0u);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/catalogue/fat_sector.h"
#include "core/commands/journal_recovery.h"
#include "ui/install_fixture.h"

namespace kadexa::test {

struct OldEntry {
    std::string name;
    std::uint32_t start, sectors;
};

struct SweepJob {
    const char* label;
    int gen;
    std::vector<OldEntry> old;  // besides the system software in sectors 0 and 1
    std::vector<LoadedItem> items;
    unsigned step = 1;                      // between unplug points once the first block is written
    unsigned read_points = 8;               // unplug points spread over the reads before that
    std::optional<std::uint8_t> type = {};  // the card's type byte; default: the simulator's
    std::uint32_t system_sectors = 2;       // the system software, from sector 0
    std::string system = "OBDII";           // its name; generation V's own is SYSTEM
    // Old entries removed in the same run, before the install (edition 1 queues both); a cut
    // may spoil them while the old catalogue still lists them.
    std::vector<std::string> removed = {};
};

// Which flash blocks the card changed, in order: the flash a replug finds, and where a cut
// fell.
class FlashTrace final : public sim::StoreBacking {
public:
    explicit FlashTrace(const sim::Cartridge& card) : card_(card) {}
    std::vector<sim::BlockKey> order;
    std::set<sim::BlockKey> keys;
    std::uint64_t first_unit = 0;  // the unit count when the first block changed

    void write(sim::BlockKey key, std::uint32_t, std::span<const std::uint8_t>) override {
        touch(key);
    }
    void erase(sim::BlockKey key) override { touch(key); }
    void erase_all() override { all_erased = true; }
    bool all_erased = false;

private:
    void touch(sim::BlockKey key) {
        if (order.empty()) first_unit = card_.units_seen();
        keys.insert(key);
        if (order.empty() || order.back() != key) order.push_back(key);
    }
    const sim::Cartridge& card_;
};

// One cut and what the replugged card shows.
struct SweepOutcome {
    bool readable = false;
    unsigned old_total = 0, old_listed = 0, old_intact = 0;
    unsigned new_listed = 0, new_intact = 0;
    unsigned removed_listed = 0, removed_intact = 0;
    bool touched_old = false;       // a block the card's old catalogue relies on changed
    bool touched_table = false;     // a mapping-table block changed
    bool recovery_offered = false;  // the replug found an open record and recovered
    bool record_left = false;       // a record is still open after the recovery
    bool lost() const { return !readable || old_intact != old_total || new_intact != new_listed; }
    unsigned old_lost() const { return old_total - old_intact; }
    unsigned corrupt() const {
        return (new_listed - new_intact) + (removed_listed - removed_intact);
    }
};

struct SweepTally {
    unsigned tried = 0, readable = 0;
    unsigned old_total = 0, old_intact = 0, new_listed = 0, new_intact = 0;
    unsigned removed_listed = 0, removed_intact = 0;
    unsigned lost = 0;
    std::vector<std::uint64_t> losing_points;
    std::vector<SweepOutcome> outcomes;
    std::uint64_t units = 0;  // of the uncut job
    // The same cut points after one recovery.
    std::vector<SweepOutcome> recovered;
    unsigned recovered_lost = 0, recoveries = 0, records_left = 0;
    std::vector<std::uint64_t> recovered_losing_points;
};

namespace sweep {

inline bool mapped(int gen) {
    return gen >= 4;
}

// Host-side sector count of a simulated card of that many sectors; on the mapped cards the
// table pairs lie above it.
inline std::uint32_t usable(int gen, std::uint32_t sectors) {
    if (gen == 4) return sectors == 16384 ? 14999 : 59999;
    if (gen == 5) return sectors - 32;
    return sectors;
}

inline sim::Config card_config(const SweepJob& job) {
    sim::Config c;
    c.generation = job.gen;
    c.type = job.type;
    return c;
}

inline CardBlocks old_card(const SweepJob& job, std::uint32_t sectors) {
    CardImageBuilder b(usable(job.gen, sectors), mapped(job.gen));
    b.entry(fat_entry(2, job.system, 0, job.system_sectors));
    for (const OldEntry& e : job.old) b.entry(fat_entry(2, e.name, e.start, e.sectors));
    if (job.gen == 4) {
        const auto a = static_cast<std::uint16_t>(usable(4, sectors) + 1);
        b.table_at(a, static_cast<std::uint16_t>(a + 1));
    }
    if (job.gen == 5)
        b.table_at(static_cast<std::uint16_t>(sectors - 2),
                   static_cast<std::uint16_t>(sectors - 1));
    return b.build();
}

using Expected = std::map<std::string, std::vector<Bytes>>;

inline Expected old_data(const SweepJob& job) {
    Expected out;
    for (std::uint32_t k = 0; k < job.system_sectors; ++k)
        out[job.system].push_back(k == 1 ? Bytes{} : CardImageBuilder::pattern(k));
    for (const OldEntry& e : job.old)
        for (std::uint32_t k = 0; k < e.sectors; ++k)
            out[e.name].push_back(CardImageBuilder::pattern(e.start + k));
    return out;
}

inline bool is_removed(const SweepJob& job, const std::string& name) {
    return std::find(job.removed.begin(), job.removed.end(), name) != job.removed.end();
}

// Blocks the old card reads through: its entries' sectors and the FAT sector.
inline std::set<std::uint64_t> old_blocks(const SweepJob& job, const TForm_MAIN& f) {
    std::set<std::uint64_t> out;
    auto add = [&](std::uint32_t logical) {
        out.insert(mapped(job.gen) ? f.Mapping_Table[logical] : logical);
    };
    for (std::uint32_t k = 0; k < job.system_sectors; ++k) add(k);
    for (const OldEntry& e : job.old)
        for (std::uint32_t k = 0; k < e.sectors; ++k) add(e.start + k);
    return out;
}

inline bool entry_intact(const TForm_MAIN& f, sim::SparseStore& flash, const KDX_FatData& e,
                         const std::vector<Bytes>& data) {
    if (e.Sectors != data.size()) return false;
    for (std::uint32_t k = 0; k < e.Sectors; ++k) {
        const std::uint32_t logical = e.Start + k;
        if (logical == 1) continue;  // the FAT sector inside the system software
        Bytes got(65536, 0xFF);
        if (is_mapped(f.Device_Generation)) {
            const std::uint16_t p = f.Mapping_Table[logical];
            if (p != kUnmapped) got = flash.read_block(p);
        } else {
            got = flash.read_block(logical);
        }
        if (got != data[k]) return false;
    }
    return true;
}

inline std::string version_of(const SweepJob& job, const std::string& name) {
    for (const LoadedItem& item : job.items)
        if (item.name == name) return item.version;
    return {};
}

// The card after the cut, as a fresh cartridge over the same flash finds it.
// With journal (the cut run's data folder), its records are taken over and the window's
// detection door offers the recovery, answered Yes.
inline SweepOutcome replug(const SweepJob& job, SimPeer& cut, const FlashTrace& trace,
                           const std::set<std::uint64_t>& initial, const Expected& old,
                           const Expected& fresh, const std::string& journal = {}) {
    DeviceFixture g;
    SimPeer& card = g.card("COM1", job.gen, card_config(job));
    std::set<std::uint64_t> keys = initial;
    keys.insert(trace.keys.begin(), trace.keys.end());
    for (const std::uint64_t key : keys)
        card.cartridge().flash().replace(key, 0, cut.cartridge().flash().read_block(key));
    SweepOutcome o;
    if (!journal.empty() && std::filesystem::exists(journal + "journal"))
        std::filesystem::copy(journal + "journal", g.data.path() + "journal",
                              std::filesystem::copy_options::recursive);
    TForm_MAIN& f = g.window("COM1");
    if (journal.empty()) {
        f.Function_Detect();
    } else {
        g.dialogs.default_answer = BoxAnswer::Yes;
        f.Button_detect_deviceClick();
        for (const std::string& text : g.dialogs.texts())
            o.recovery_offered |= text.rfind("The last ", 0) == 0;
        o.record_left = commands::card_record(f).open() || commands::card_record(f).damaged();
    }
    o.old_total = static_cast<unsigned>(old.size() - job.removed.size());
    if (!f.Function_ReadSector(1, false)) return o;
    const catalogue::FatSectorRead read =
        catalogue::read_fat_sector(f.Bulk_Stream, f.Device_SectorCount);
    if (!read.signature_found || read.entries.empty()) return o;
    o.readable = true;
    std::set<std::string> seen;
    for (const KDX_FatData& e : read.entries) {
        if (e.Kind == 0) continue;
        const std::string name = catalogue::fat_text(e.Name);
        if (!seen.insert(name).second) continue;
        const auto it = old.find(name);
        if (is_removed(job, name)) {
            ++o.removed_listed;
            o.removed_intact += entry_intact(f, card.cartridge().flash(), e, it->second);
            continue;
        }
        const auto n = fresh.find(name);
        // A replaced entry is listed new once its catalogue carries the new version; the
        // old entry then lives on in it.
        const bool replaced = it != old.end() && n != fresh.end();
        const bool listed_new = it == old.end() || (replaced && catalogue::fat_text(e.Version) ==
                                                                    version_of(job, name));
        if (listed_new) {
            ++o.new_listed;
            const bool whole =
                n != fresh.end() && entry_intact(f, card.cartridge().flash(), e, n->second);
            o.new_intact += whole;
            if (replaced) {
                ++o.old_listed;
                o.old_intact += whole;
            }
        } else {
            ++o.old_listed;
            o.old_intact += entry_intact(f, card.cartridge().flash(), e, it->second);
        }
    }
    return o;
}

// The install, cut after unit k of its run (0: not cut); the units it took when not cut. With
// recovered, also the card after one recovery from the run's journal.
inline SweepOutcome trial(const SweepJob& job, std::uint64_t k, std::uint64_t* units = nullptr,
                          std::uint64_t* first_write = nullptr, SweepOutcome* recovered = nullptr) {
    InstallFixture f;
    f.cards.push_back(std::make_unique<SimPeer>(card_config(job)));
    f.sim = f.cards.back().get();
    const auto sectors = static_cast<std::uint32_t>(f.sim->cartridge().geometry().sectors);
    const CardBlocks blocks = old_card(job, sectors);
    load_card_image(f.sim->cartridge().flash(), blocks);
    f.relay = std::make_unique<Relay>(*f.sim);
    f.bus.attach("COM1", f.relay.get());
    // A removal alone runs in edition 2, which programs the card at once; with an install
    // edition 1 queues both for one run.
    const bool both = !job.removed.empty() && !job.items.empty();
    TForm_MAIN& form = f.detected("COM1", {.Edition = static_cast<std::uint8_t>(both ? 1 : 2)});
    std::set<std::uint64_t> initial;
    for (const auto& [key, _] : blocks) initial.insert(key);
    FlashTrace trace(f.sim->cartridge());
    f.sim->cartridge().flash().set_backing(&trace);
    const std::set<std::uint64_t> relied_on = old_blocks(job, form);
    const auto data = f.load(job.items);
    Expected fresh;
    for (std::size_t i = 0; i < job.items.size(); ++i) fresh[job.items[i].name] = data[i];
    f.dialogs.default_answer = BoxAnswer::Yes;
    sim::Faults faults;
    faults.unplug_after = k;
    f.sim->cartridge().arm_faults(faults);
    if (job.removed.empty()) {
        form.Button1Click();
    } else if (!both) {
        InstallFixture::select(form.ListView_FAT_OUT, job.removed);
        form.Button_DELClick();
    } else {
        InstallFixture::select(form.ListView_FAT_OUT, job.removed);
        form.Button_DELClick();
        form.Button1Click();
        form.Function_Auto();
    }
    if (units) *units = f.sim->cartridge().units_seen();
    if (first_write) *first_write = trace.first_unit;
    SweepOutcome o = replug(job, *f.sim, trace, initial, old_data(job), fresh);
    for (const std::uint64_t key : trace.keys) {
        o.touched_old |= relied_on.count(key) != 0;
        o.touched_table |= mapped(job.gen) && key >= usable(job.gen, sectors);
    }
    if (recovered)
        *recovered = replug(job, *f.sim, trace, initial, old_data(job), fresh, f.data.path());
    f.sim->cartridge().flash().set_backing(nullptr);
    return o;
}

// Every unit from the first block written to the end of the job, a few before.
inline std::vector<std::uint64_t> points(const SweepJob& job, std::uint64_t units,
                                         std::uint64_t first_write) {
    std::vector<std::uint64_t> out;
    const std::uint64_t from = first_write > 1 ? first_write - 1 : 1;
    const std::uint64_t gap = std::max<std::uint64_t>(1, from / std::max(job.read_points, 1u));
    for (std::uint64_t k = 1; k < from; k += gap) out.push_back(k);
    for (std::uint64_t k = from; k <= units; k += job.step) out.push_back(k);
    if (out.back() != units) out.push_back(units);
    return out;
}

// One row of the recovery table: cut points, then catalogue lost, old entries lost and listed
// entries corrupt, each as the card is after the cut -> after one recovery.
inline void print_recovery_row(const SweepJob& job, const SweepTally& t) {
    unsigned cat[2] = {0, 0}, old_lost[2] = {0, 0}, corrupt[2] = {0, 0};
    for (std::size_t i = 0; i < t.outcomes.size(); ++i) {
        const SweepOutcome* o[2] = {&t.outcomes[i], &t.recovered[i]};
        for (int a = 0; a < 2; ++a) {
            cat[a] += !o[a]->readable;
            old_lost[a] += o[a]->readable ? o[a]->old_lost() : o[a]->old_total;
            corrupt[a] += o[a]->corrupt();
        }
    }
    std::string at;
    for (const std::uint64_t k : t.recovered_losing_points) at += " " + std::to_string(k);
    std::printf(
        "| %s recovered | %u cut points | catalogue lost %u -> %u | old entries lost %u -> %u | "
        "listed but corrupt %u -> %u | %u recoveries | %u records left |%s\n",
        job.label, t.tried, cat[0], cat[1], old_lost[0], old_lost[1], corrupt[0], corrupt[1],
        t.recoveries, t.records_left, at.c_str());
}

inline SweepTally run_sweep(const SweepJob& job) {
    SweepTally t;
    std::uint64_t first_write = 0;
    const SweepOutcome whole = trial(job, 0, &t.units, &first_write);
    EXPECT_FALSE(whole.lost()) << "the uncut install";
    EXPECT_EQ(whole.new_listed, job.items.size()) << "the uncut install lists every item";
    for (const std::uint64_t k : points(job, t.units, first_write)) {
        SweepOutcome r;
        const SweepOutcome o = trial(job, k, nullptr, nullptr, &r);
        t.recovered.push_back(r);
        t.recoveries += r.recovery_offered;
        t.records_left += r.record_left;
        if (r.lost() || r.corrupt() != 0 || r.record_left) {
            ++t.recovered_lost;
            t.recovered_losing_points.push_back(k);
        }
        ++t.tried;
        t.readable += o.readable;
        t.old_total += o.old_total;
        t.old_intact += o.old_intact;
        t.new_listed += o.new_listed;
        t.new_intact += o.new_intact;
        t.removed_listed += o.removed_listed;
        t.removed_intact += o.removed_intact;
        if (o.lost()) {
            ++t.lost;
            t.losing_points.push_back(k);
        }
        t.outcomes.push_back(o);
    }
    std::string at;
    for (std::size_t i = 0; i < t.losing_points.size(); ++i) {
        const std::size_t from = i;
        while (i + 1 < t.losing_points.size() &&
               t.losing_points[i + 1] <= t.losing_points[i] + job.step)
            ++i;
        at += " " + std::to_string(t.losing_points[from]);
        if (i != from) at += "-" + std::to_string(t.losing_points[i]);
    }
    const std::string removed = job.removed.empty()
                                    ? std::string()
                                    : " removed " + std::to_string(t.removed_intact) + "/" +
                                          std::to_string(t.removed_listed) + " intact |";
    std::printf(
        "| %s | %u units | %u tried | %u readable | old %u/%u intact | new %u/%u intact |%s %u "
        "losing |%s\n",
        job.label, static_cast<unsigned>(t.units), t.tried, t.readable, t.old_intact, t.old_total,
        t.new_intact, t.new_listed, removed.c_str(), t.lost, at.c_str());
    print_recovery_row(job, t);
    return t;
}

}  // namespace sweep
}  // namespace kadexa::test
