// Write jobs on a simulated generation-VI card holding two old files, for the repair and cut
// tests: the card's changed units recorded, a fresh card over the same flash detected again,
// and the old files checked unit by unit.
// Example: Gen6Card c; c.install_old(); c.run(Gen6Job::install); Gen6Replug r(c);
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/catalogue/fat_record.h"
#include "core/fs6/nodes.h"
#include "core/fs6/table_check.h"
#include "core/fs6/tree_walk.h"
#include "device/device_fixture.h"
#include "support/bn2_builder.h"
#include "support/card_image_builder.h"

namespace kadexa::test {

inline constexpr std::size_t kGen6Unit = 65536;

inline std::vector<std::uint8_t> gen6_pattern(std::size_t bytes, std::uint8_t seed) {
    std::vector<std::uint8_t> v(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        v[i] = static_cast<std::uint8_t>(seed + i * 7 + i / kGen6Unit);
    return v;
}

// Every block the card changed.
struct ChangedBlocks final : sim::StoreBacking {
    std::set<sim::BlockKey> keys;
    void write(sim::BlockKey key, std::uint32_t, std::span<const std::uint8_t>) override {
        keys.insert(key);
    }
    void erase(sim::BlockKey key) override { keys.insert(key); }
    void erase_all() override {}
};

struct Gen6File {
    std::string folder, name;
    std::uint32_t units;
    std::uint8_t seed;
};

// The old files; the install and the bundle add two more, the format clears them.
inline const std::vector<Gen6File>& gen6_old_files() {
    static const std::vector<Gen6File> files = {{"Europe", "FORD", 2, 0x31}, {"", "VW", 3, 0x52}};
    return files;
}

enum class Gen6Job { install, bundle, format };

inline const char* gen6_job_name(Gen6Job j) {
    switch (j) {
        case Gen6Job::install:
            return "VI install";
        case Gen6Job::bundle:
            return "VI bundle";
        case Gen6Job::format:
            return "VI format";
    }
    return "";
}

class Gen6Card {
public:
    DeviceFixture f;
    ChangedBlocks changed;
    TForm_MAIN* form = nullptr;

    Gen6Card() {
        f.card("COM1", 6);
        f.cards.front()->cartridge().flash().set_backing(&changed);
        form = &f.detected("COM1");
    }
    ~Gen6Card() { f.cards.front()->cartridge().flash().set_backing(nullptr); }
    sim::Cartridge& cartridge() { return f.cards.front()->cartridge(); }

    void load(const Gen6File& file) {
        TForm_MAIN& w = *form;
        KDX_FatData e =
            fat_entry(2, file.name, static_cast<std::uint32_t>(w.Load_Image.size() / kGen6Unit),
                      file.units, file.folder, "V1");
        const auto data = gen6_pattern(file.units * kGen6Unit, file.seed);
        w.Load_Image.insert(w.Load_Image.end(), data.begin(), data.end());
        w.FatData_IN[static_cast<std::size_t>(++w.FatCount_IN)] = e;
    }
    void install(const std::vector<Gen6File>& files) {
        for (const Gen6File& file : files) load(file);
        form->ItemFAT_IN();
        form->Button_InstallClick();
    }
    void install_old() {
        install(gen6_old_files());
        ASSERT_EQ(form->StaticText_Status1.caption, form->Message_Cache[35]);
    }
    std::string bundle_path() {
        const std::string path = f.data.path() + "job.bn2";
        const auto bytes =
            make_bn2({{.path = "Set\\ONE", .data = gen6_pattern(2 * kGen6Unit, 0x71)},
                      {.path = "Set\\TWO", .data = gen6_pattern(kGen6Unit + 9, 0x93)}});
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The job, cut after the card's k-th command or packet (0: not cut); the units it took.
    std::uint64_t run(Gen6Job job, std::uint64_t k = 0) {
        const std::string bundle = job == Gen6Job::bundle ? bundle_path() : std::string();
        f.dialogs.default_answer = BoxAnswer::Yes;
        sim::Faults faults;
        faults.unplug_after = k;
        cartridge().arm_faults(faults);
        switch (job) {
            case Gen6Job::install:
                install({{"Asia", "FIAT", 3, 0x13}, {"", "BMW", 2, 0x24}});
                break;
            case Gen6Job::bundle:
                form->Program_BN2(bundle, 1);
                break;
            case Gen6Job::format:
                form->Button_FormatClick();
                break;
        }
        f.dialogs.default_answer = BoxAnswer::No;
        return cartridge().units_seen();
    }
};

// The card after the cut, as a fresh cartridge over the same flash finds it.
class Gen6Replug {
public:
    DeviceFixture g;
    TForm_MAIN* form = nullptr;

    explicit Gen6Replug(Gen6Card& cut) {
        g.card("COM1", 6);
        for (const sim::BlockKey key : cut.changed.keys)
            flash().replace(key, 0, cut.cartridge().flash().read_block(key));
        form = &g.detected("COM1");
    }
    sim::SparseStore& flash() { return g.cards.front()->cartridge().flash(); }
    // A software file's node name is its brand, then its version lines.
    static std::string_view first_line(std::string_view name) {
        return name.substr(0, name.find('\n'));
    }
    bool shown(const std::string& text) const {
        for (const ShownBox& b : g.dialogs.boxes)
            if (b.text == text) return true;
        return false;
    }
    // The node of a listed file by folder and name; 0 when not listed.
    std::uint32_t node_of(const Gen6File& file) const {
        const fs6::Tables& t = form->KDX6_Tables;
        if (t.Dir.empty()) return 0;
        for (const fs6::TreeNode& n : fs6::walk_tree(t).nodes)
            if (fs6::kind_of(t.Dir[n.id]) == fs6::kFile && n.path == file.folder &&
                first_line(fs6::node_name(t.Dir[n.id])) == file.name)
                return n.id;
        return 0;
    }
    // The file's units along its chain equal what was installed.
    bool intact(const Gen6File& file) {
        const std::uint32_t id = node_of(file);
        if (id == 0) return false;
        const fs6::Tables& t = form->KDX6_Tables;
        if (t.Dir[id].UnitCount != file.units) return false;
        std::vector<std::uint8_t> got;
        std::uint32_t u = t.Dir[id].FirstUnit;
        for (std::uint32_t i = 0; i < file.units; ++i, u = t.UnitAllocTable[u]) {
            if (u == 0 || u >= t.N) return false;
            const auto b = flash().read_block(u);
            got.insert(got.end(), b.begin(), b.end());
        }
        return got == gen6_pattern(file.units * kGen6Unit, file.seed);
    }
    unsigned old_intact() {
        unsigned n = 0;
        for (const Gen6File& file : gen6_old_files()) n += intact(file);
        return n;
    }
    bool sound() const {
        return form->Device_Connected && !form->KDX6_Tables.Dir.empty() &&
               fs6::check_tables(form->KDX6_Tables).sound();
    }
};

}  // namespace kadexa::test
