// A sector written and read back byte-exact over a pty, every generation: through the
// window on real time, then through kadexa-cli read-sectors.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/app/check_values.h"
#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

class SectorRoundTrip : public ::testing::TestWithParam<Generation> {};

TEST_P(SectorRoundTrip, WrittenSectorReadsBackExactly) {
    const Generation& g = GetParam();
    SimCard card({"--gen", std::to_string(g.sim)});
    ASSERT_TRUE(card.ready()) << card.process().err();

    std::vector<std::uint8_t> data(65536);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 13 + (i >> 9) + g.sim);
    std::uint32_t sector = 9;
    {
        RealWindow w(card.link());
        TForm_MAIN& f = *w.form;
        ASSERT_TRUE(f.Function_Detect()) << f.StaticText_Status2.caption;
        f.Load_Image = data;
        const auto pair = check_pair(data);
        if (f.Device_Generation == kadexa::Generation::KDX6) {
            sector = f.KDX6_N_dirTable + 3;  // a unit of file data
            ASSERT_TRUE(f.KDX6_program_sector(sector, 1, 0));
        } else {
            f.Sector_Table[sector] = SectorRecord{1, 1, pair.sum, pair.xr, 0};
            ASSERT_TRUE(f.Function_ProgramSector(sector, false, false))
                << f.StaticText_Status2.caption;
        }
        ASSERT_TRUE(f.Function_ReadSector(sector, false)) << f.StaticText_Status2.caption;
        EXPECT_EQ(f.Bulk_Stream, data);
        if (has_mapping_table(f.Device_Generation)) {
            // Mapped cards: the data went to the first free physical sector; a fresh
            // window knows no map, so the CLI reads that physical sector raw.
            sector = f.Mapping_Table[sector];
        }
        f.Device_Leave();
    }
    const std::string file = card.dir() + "read.bin";
    std::vector<std::string> args{
        "read-sectors", std::to_string(sector), std::to_string(sector), file, "--port",
        card.link()};
    if (g.sim == 4 || g.sim == 5) args.push_back("--raw");
    const CliResult r = run_cli(args, {}, 60000);
    ASSERT_EQ(r.rc, 0) << r.err;
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(back, data);
}

INSTANTIATE_TEST_SUITE_P(EveryGeneration, SectorRoundTrip, ::testing::ValuesIn(kGenerations),
                         [](const auto& info) { return "Gen" + std::to_string(info.param.sim); });

}  // namespace
}  // namespace kadexa::e2e
