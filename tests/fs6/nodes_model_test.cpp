// Model-first: random creates, replaces and deletes on the tables and on a trivial model,
// compared after every batch and after the tables went through their card format and back.
#include <gtest/gtest.h>

#include "core/fs6/dir_table.h"
#include "core/fs6/uat_table.h"
#include "fs6/fs6_fixture.h"
#include "fs6/fs6_model.h"

namespace kadexa::fs6 {
namespace {

// The tables as the card would hold them, read back into fresh ones.
Tables through_card_format(Tables& t) {
    refresh_check_word(t);
    Tables back = make_tables(t.N);
    std::vector<std::uint8_t> unit(kUnitBytes);
    for (std::uint32_t k = 0; k < t.T(); ++k) {
        encode_uat_unit(t.UnitAllocTable, k, unit);
        EXPECT_TRUE(decode_uat_unit(unit, k, back.UnitAllocTable));
    }
    EXPECT_TRUE(uat_check_ok(back.UnitAllocTable));
    std::vector<std::uint8_t> image;
    encode_dir_table(t, image);
    for (std::uint32_t u = 0; u < t.D(); ++u)
        EXPECT_EQ(decode_dir_unit(std::span(image).subspan(std::size_t{u} * kUnitBytes, kUnitBytes),
                                  u, back.Dir),
                  DirUnitRead::ok);
    return back;
}

class Fs6NodesModel : public ::testing::TestWithParam<unsigned> {};

TEST_P(Fs6NodesModel, RandomRequestsKeepTablesAndModelEqual) {
    constexpr std::uint32_t kUnits = 120;  // small, so the card often runs full
    Tables t = test::formatted(kUnits);
    const std::uint32_t data_units = t.root().FreeUnitCount;
    test::Model model = test::formatted_model();
    test::RandomRequests requests(GetParam());
    for (int batch = 0; batch < 40; ++batch) {
        for (int i = 0; i < 100; ++i) {
            requests.step(t, model, data_units);
            ASSERT_FALSE(HasFatalFailure());
        }
        SCOPED_TRACE("batch " + std::to_string(batch));
        test::expect_matches(t, model);
        ASSERT_TRUE(t.fault.empty()) << t.fault;
        if (batch % 8 == 7) {
            t = through_card_format(t);
            test::expect_matches(t, model);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Fs6NodesModel, ::testing::Values(1u, 2u, 3u, 20261221u));

}  // namespace
}  // namespace kadexa::fs6
