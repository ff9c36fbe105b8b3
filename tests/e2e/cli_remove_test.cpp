// kadexa-cli remove as a person meets it: the items the question counts are named, a name
// typed in the wrong case gets a hint, and a "no" given on purpose is not met with advice.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "card_image_file.h"
#include "device_e2e.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

// A generation III card with its system software and BMW V2.10.
struct BmwCard {
    test::TempDir dir;
    std::unique_ptr<SimCard> card;
};

std::unique_ptr<BmwCard> bmw_card() {
    auto c = std::make_unique<BmwCard>();
    const std::string image = c->dir.path() + "card.img";
    test::CardImageBuilder b(1024);
    b.entry(test::fat_entry(2, "SYSTEM", 0, 2)).entry(test::fat_entry(2, "BMW", 2, 3, {}, "V2.10"));
    if (!write_card_image(image, 3, b.build()).empty()) return c;
    c->card = std::make_unique<SimCard>(std::vector<std::string>{"--gen", "3", "--image", image});
    return c;
}

TEST(CliRemove, ANameInTheWrongCaseGetsAHintAndRemovesNothing) {
    const auto c = bmw_card();
    ASSERT_TRUE(c->card && c->card->ready());
    const CliResult r = run_cli({"remove", "bmw", "--yes", "--port", c->card->link()}, {}, 60000);
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("kadexa-cli: no bmw on the card to remove; names match with case: did "
                         "you mean BMW?"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("to remove:"), std::string::npos) << "nothing was selected";
}

TEST(CliRemove, TheItemsAreNamedAndOnlyAnUnansweredQuestionGetsTheAdvice) {
    const auto c = bmw_card();
    ASSERT_TRUE(c->card && c->card->ready());
    int master = -1, slave = -1;
    char terminal[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, terminal, nullptr, nullptr), 0);
    ASSERT_EQ(::write(master, "n\n", 2), 2);
    struct Case {
        std::vector<std::string> extra;
        std::string input;
        bool advice;
        const char* why;
    };
    const Case cases[] = {
        {{"--no"}, "", false, "--no"},
        {{}, terminal, false, "\"n\" typed at the terminal"},
        {{}, "", true, "no terminal to ask"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        std::vector<std::string> args{"remove", "BMW", "--port", c->card->link()};
        args.insert(args.end(), k.extra.begin(), k.extra.end());
        Child cli(kCli, args, {.extra_env = {"KADEXA_HOME=" + test_data_folder()}, .cwd = {}},
                  k.input.empty() ? "/dev/null" : k.input);
        EXPECT_EQ(cli.wait(60000), 1) << cli.err();
        EXPECT_NE(cli.err().find("kadexa-cli: to remove: BMW V2.10\n"), std::string::npos)
            << cli.err();
        EXPECT_NE(cli.err().find("kadexa-cli: nothing removed"), std::string::npos) << cli.err();
        EXPECT_EQ(cli.err().find("(confirm with --yes)") != std::string::npos, k.advice)
            << cli.err();
    }
    ::close(slave);
    ::close(master);
}

}  // namespace
}  // namespace kadexa::e2e
