// Replays every seed of the fuzz corpus through the fuzz targets' own bodies, so the
// properties they check hold on each build, with or without a fuzzing compiler.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/harnesses.h"

namespace kadexa::fuzz {
namespace {

namespace fs = std::filesystem;

// Built from the source folder, so the test finds the seeds from whatever directory it is started
// in.
const fs::path kCorpus = fs::path(KADEXA_SOURCE_DIR) / "fuzz" / "corpus";

// A file that can't be opened gives an empty vector and no error, so a test has to notice a
// missing seed by other means.
std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The targets return nothing and the loop compares nothing: the checks sit inside the target
// bodies, and a seed passes here when its body comes back without reporting a failure. The names
// double as folder names under the corpus.
TEST(FuzzReplay, EverySeedKeepsItsTargetsProperties) {
    struct Target {
        const char* name;
        void (*one)(const std::uint8_t*, std::size_t);
    };
    constexpr Target targets[] = {
        {"bn_decode", bn_decode_one},   {"srecord", srecord_one},
        {"bn2_parse", bn2_parse_one},   {"catalogue_block", catalogue_block_one},
        {"fat_sector", fat_sector_one}, {"mapping_table", mapping_table_one}};
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        std::size_t seeds = 0;
        for (const auto& f : fs::directory_iterator(kCorpus / t.name)) {
            SCOPED_TRACE(f.path().filename().string());
            const auto bytes = read_file(f.path());
            // An empty seed is passed on with size 0 and a pointer that may be null.
            t.one(bytes.data(), bytes.size());
            ++seeds;
        }
        // An emptied folder would otherwise pass without having run anything.
        EXPECT_GT(seeds, 0u);
    }
}

// The well-formed seeds must really be accepted, or the fuzzers start from nothing.
TEST(FuzzReplay, WellFormedSeedsAreAccepted) {
    for (const char* name :
         {"minimal.bn", "junk_prefix.bn", "long_forms.bn", "short_header_long_sectors.bn",
          "legacy_texts.bn", "unknown_type_between.bn", "far_sector_before_header.bn"}) {
        SCOPED_TRACE(name);
        const auto r = files::decode_bn(read_file(kCorpus / "bn_decode" / name));
        EXPECT_TRUE(r.ok()) << r.fault();
    }
    for (const char* name : {"s1.hx", "s2.hx", "s3.hx", "two_sectors.hx", "bad_checksums.hx"}) {
        SCOPED_TRACE(name);
        const auto bytes = read_file(kCorpus / "srecord" / name);
        EXPECT_TRUE(
            files::read_srecord({reinterpret_cast<const char*>(bytes.data()), bytes.size()}).ok());
    }
    for (const char* name : {"three_entries.bn2", "one_entry.bn2"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(files::parse_bn2(read_file(kCorpus / "bn2_parse" / name), name).ok());
    }
    for (const char* name :
         {"three_entries.fat", "signature_55aa.fat", "empty.fat", "past_the_jump.fat"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(
            files::read_catalogue_block(read_file(kCorpus / "catalogue_block" / name)).ok());
    }
    for (const char* name : {"nested.fat", "signature_55aa.fat", "over_256.fat", "bad_card.fat"}) {
        SCOPED_TRACE(name);
        const auto r = catalogue::read_fat_sector(read_file(kCorpus / "fat_sector" / name), 2048);
        EXPECT_TRUE(r.signature_found);
        EXPECT_FALSE(r.entries.empty());
    }
    {
        // The header of a mapping seed is 18 bytes; the two sectors follow.
        const auto bytes = read_file(kCorpus / "mapping_table" / "valid_copy.map");
        ASSERT_EQ(bytes.size(), kMappingFuzzHeader + catalogue::kMappingImageBytes);
        const std::span<const std::uint8_t> image(bytes.data() + kMappingFuzzHeader,
                                                  catalogue::kMappingImageBytes);
        const auto t = catalogue::decode_mapping_table(image.first(65536), image.subspan(65536));
        ASSERT_TRUE(t);
        EXPECT_TRUE(catalogue::mapping_table_valid(*t));
    }
}

}  // namespace
}  // namespace kadexa::fuzz
