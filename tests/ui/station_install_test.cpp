// Several windows side by side: four simulated cards, each with its own window, clock, loop
// and dialogs on a thread of its own, each installing different software. Every card ends
// exactly as the same install alone leaves it, whatever the threads' interleaving.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "ui/install_fixture.h"

namespace kadexa {
namespace {

using test::Bytes;
using test::InstallFixture;
using test::LoadedItem;

struct Job {
    int generation;  // 4 and 5: mapped cards holding a valid table
    std::vector<LoadedItem> items;
};

const std::vector<Job> kJobs = {
    {3, {{"BMW", 3, "Europe"}, {"FORD", 2, "US"}}},
    {4, {{"OPEL", 4}}},
    {5, {{"AUDI", 2, "VAG"}, {"SEAT", 1, "VAG"}, {"KIA", 2}}},
    {3, {{"FIAT", 5, "Europe"}}},
};

struct CardEnd {
    std::string status;                    // the result on the status line
    std::vector<std::string> catalogue;    // names as read again from the card
    bool items_exact = false;              // each item's sectors as loaded
    std::map<std::uint64_t, Bytes> flash;  // every block the install wrote, as it is now
};

CardEnd install(const Job& job) {
    InstallFixture f;
    const BuildSettings build{.Edition = 2};
    TForm_MAIN& form = job.generation == 5   ? f.detect_mapped_card(build)
                       : job.generation == 4 ? f.detect(
                                                   4,
                                                   [](std::uint32_t) {
                                                       return test::CardImageBuilder(14999, true)
                                                           .entry(test::fat_entry(2, "OBDII", 0, 2))
                                                           .table_at(15000, 15001)
                                                           .build();
                                                   },
                                                   build)
                                             : f.detect_system_card(job.generation, build);
    const auto data = f.load(job.items);
    form.Button1Click();
    CardEnd end;
    end.status = form.StaticText_Status1.caption;
    end.items_exact = true;
    for (int slot = 1; slot <= form.FatHeader_CARD.EntryCount; ++slot) {
        const KDX_FatData& e = form.FatData_CARD[static_cast<std::size_t>(slot)];
        const std::string name = catalogue::fat_text(e.Name);
        end.catalogue.push_back(name);
        for (std::size_t i = 0; i < job.items.size(); ++i) {
            if (job.items[i].name != name) continue;
            for (std::uint32_t k = 0; k < e.Sectors; ++k)
                if (f.sector(e.Start + k) != data[i][k]) end.items_exact = false;
        }
    }
    for (const std::uint64_t key : f.writes.blocks)
        end.flash[key] = f.sim->cartridge().flash().read_block(key);
    return end;
}

TEST(StationInstall, FourWindowsOnFourThreadsEachLeaveTheirCardAsAloneTheyWould) {
    std::vector<CardEnd> alone;
    for (const Job& job : kJobs) alone.push_back(install(job));
    for (std::size_t i = 0; i < kJobs.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(alone[i].status, "Program OK!");
        EXPECT_TRUE(alone[i].items_exact);
        EXPECT_EQ(alone[i].catalogue.size(), kJobs[i].items.size() + 1) << "system software too";
        EXPECT_FALSE(alone[i].flash.empty());
    }
    // Several rounds, so that the threads meet in different orders.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<CardEnd> together(kJobs.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < kJobs.size(); ++i)
            threads.emplace_back([&together, i] { together[i] = install(kJobs[i]); });
        for (auto& t : threads) t.join();
        for (std::size_t i = 0; i < kJobs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(together[i].status, alone[i].status);
            EXPECT_EQ(together[i].catalogue, alone[i].catalogue);
            EXPECT_TRUE(together[i].items_exact);
            EXPECT_TRUE(together[i].flash == alone[i].flash) << "the card's bytes differ";
        }
    }
}

}  // namespace
}  // namespace kadexa
