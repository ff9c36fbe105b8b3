// All Erase through kadexa-cli against kadexa-sim: data gone afterwards, the generation
// without an erase refused. Chip erases take the simulator's real times (up to 72 s).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/app/check_values.h"
#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

// The parameterised test programs one sector through the window's own functions, erases the card
// with kadexa-cli and reads the same physical sector back with a second command. One simulator
// process serves all three steps, so what the erase must clear is what the window wrote. The last
// case covers the refusals, where no erase succeeds.
class AllErase : public ::testing::TestWithParam<Generation> {};

TEST_P(AllErase, LeavesEveryReadSectorBlank) {
    const Generation& g = GetParam();
    SimCard card({"--gen", std::to_string(g.sim)});
    ASSERT_TRUE(card.ready()) << card.process().err();
    // Without a mapping table, sector 4 is its own physical sector; on mapped cards the number is
    // replaced once programming has filled in the table.
    std::uint32_t physical = 4;
    {
        // This block ends the window's life, and its destructor closes the port before the
        // commands below open the same link.
        RealWindow w(card.link());
        TForm_MAIN& f = *w.form;
        ASSERT_TRUE(f.Function_Detect());
        // The fill differs from the blank value 0xFF, so leftover data cannot pass for an erased
        // sector.
        f.Load_Image.assign(65536, 0x5A);
        const auto pair = check_pair(f.Load_Image);
        // The record for sector 4 gets the check values of this very image, and is set before the
        // sector is programmed.
        f.Sector_Table[4] = SectorRecord{1, 1, pair.sum, pair.xr, 0};
        ASSERT_TRUE(f.Function_ProgramSector(4, false, false));
        if (has_mapping_table(f.Device_Generation)) physical = f.Mapping_Table[4];
        f.Device_Leave();
    }
    const CliResult erase = run_cli({"erase", "--yes", "--port", card.link()}, {}, 200000);
    ASSERT_EQ(erase.rc, 0) << erase.out << erase.err;
    EXPECT_NE(erase.out.find("Erase OK!"), std::string::npos) << erase.out;

    const std::string file = card.dir() + "after.bin";
    // The read is raw and uses the physical number because an unmapped logical sector is written
    // out as 0xFF whatever the flash holds, which would prove nothing about the erase.
    const CliResult read = run_cli({"read-sectors", std::to_string(physical),
                                    std::to_string(physical), file, "--raw", "--port", card.link()},
                                   {}, 60000);
    ASSERT_EQ(read.rc, 0) << read.err;
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(back, std::vector<std::uint8_t>(65536, 0xFF));
}

const Generation kErasable[] = {kGenerations[0], kGenerations[1], kGenerations[2], kGenerations[3],
                                kGenerations[4]};

INSTANTIATE_TEST_SUITE_P(GenerationsWithAnErase, AllErase, ::testing::ValuesIn(kErasable),
                         [](const auto& info) { return "Gen" + std::to_string(info.param.sim); });

TEST(AllEraseCases, GenerationSixHasNoEraseAndConfirmationIsRequired) {
    SimCard card({"--gen", "6"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    // Both runs exit with 1, so the message tells them apart: without --yes the command stops for
    // lack of confirmation, with it the erase itself fails.
    const CliResult refused = run_cli({"erase", "--port", card.link()}, {}, 30000);
    EXPECT_EQ(refused.rc, 1) << "stdin is no terminal: nothing confirmed";
    EXPECT_NE(refused.err.find("not erased"), std::string::npos) << refused.err;
    const CliResult r = run_cli({"erase", "--yes", "--port", card.link()}, {}, 30000);
    EXPECT_EQ(r.rc, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("erase failed"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kadexa::e2e
