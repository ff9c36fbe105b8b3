// kadexa-cli's progress on stderr when stderr is no terminal (a log, a pipe): whole lines
// with the phase, never a line drawn over itself or terminal controls, and every message after
// the bar on a line of its own.
#include <gtest/gtest.h>

#include "card_image_file.h"
#include "device_e2e.h"
#include "software_files.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

TEST(CliProgress, WithoutATerminalTheBarIsPlainLinesWithThePhase) {
    test::TempDir dir;
    const std::string image = dir.path() + "card.img";
    test::CardImageBuilder b(1024);
    b.entry(test::fat_entry(2, "SYSTEM", 0, 2));
    ASSERT_EQ(write_card_image(image, 3, b.build()), "");
    SimCard card({"--gen", "3", "--image", image});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const std::string bin = dir.path() + "OPEL.bin", bn = dir.path() + "OPEL.bn";
    write_file(bin, software_image("OPEL", 4, 0x80));
    ASSERT_EQ(run_cli({"bn", "encode", bin, bn}).rc, 0);

    const CliResult r = run_cli({"install", bn, "--yes", "--port", card.link()}, {}, 120000);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << "no line drawn over itself";
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no terminal controls";
    EXPECT_EQ(r.err.find('\a'), std::string::npos) << "no bell";
    EXPECT_NE(r.err.find("Programming"), std::string::npos) << "the phase is named: " << r.err;
    EXPECT_NE(r.err.find("] 100%"), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 2000u) << "a few lines, not a redraw per percent: " << r.err;
    // Every message starts a line of its own.
    for (std::size_t at = r.err.find("kadexa-cli:"); at != std::string::npos;
         at = r.err.find("kadexa-cli:", at + 1))
        EXPECT_TRUE(at == 0 || r.err[at - 1] == '\n') << r.err;
    EXPECT_EQ(r.err.back(), '\n') << "the last line is ended";
}

}  // namespace
}  // namespace kadexa::e2e
