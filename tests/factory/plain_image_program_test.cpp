// A plain image (.bin, .hx) programmed by the automatic run: every sector from its own place in
// the image, on the generations that read queued data from the load buffer too.
#include <gtest/gtest.h>

#include <fstream>

#include "run_fixture.h"

namespace kadexa {
namespace {

using test::Bytes;
using test::RunFixture;

TEST(PlainImageProgram, EverySectorComesFromItsOwnPlaceInTheImage) {
    struct Case {
        int generation;
        int filter;  // 3 S-record, 4 binary
        const char* why;
    };
    const Case kCases[] = {
        {3, 4, "a binary image leaves the load buffer alone"},
        {3, 3, "an S-record image is in both images, its sector records untouched"},
        {4, 4, "a mapped card, which always took the card image"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        RunFixture f;
        TForm_MAIN& form = f.detect_system_card(k.generation);
        // Three sectors unlike each other; the FAT sector of the image names the system.
        Bytes image;
        for (std::uint8_t s = 0; s < 3; ++s) {
            const Bytes d = test::sector_data(static_cast<std::uint8_t>(40 + s));
            image.insert(image.end(), d.begin(), d.end());
        }
        const KDX_FatData system = test::fat_entry(2, "OBDII", 0, 3);
        const Bytes fat = test::fat_sector(std::span(&system, 1));
        std::copy(fat.begin(), fat.end(), image.begin() + 65536);
        const std::string file = form.Program_Dir + (k.filter == 4 ? "card.bin" : "card.hx");
        {
            std::ofstream out(file, std::ios::binary);
            if (k.filter == 4) {
                out.write(reinterpret_cast<const char*>(image.data()),
                          static_cast<std::streamsize>(image.size()));
            } else {
                // S3 records of 32 bytes; the checksum pair is not checked by the reader.
                char line[128];
                for (std::size_t a = 0; a < image.size(); a += 32) {
                    int n = std::snprintf(line, sizeof line, "S325%08X", static_cast<unsigned>(a));
                    for (std::size_t i = 0; i < 32; ++i)
                        n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n),
                                           "%02X", image[a + i]);
                    out << line << "00\n";
                }
            }
        }
        form.OpenDialog1.filter_index = k.filter;
        ASSERT_TRUE(form.Function_LoadFromFile(file));
        ASSERT_TRUE(form.Function_Auto()) << form.Last_Fault;
        for (std::uint32_t s = 0; s < 3; ++s) {
            const std::uint32_t physical =
                is_mapped(form.Device_Generation) ? form.Mapping_Table[s] : s;
            EXPECT_EQ(f.sim->cartridge().flash().read_block(physical),
                      Bytes(image.begin() + s * 65536, image.begin() + (s + 1) * 65536))
                << "sector " << s;
        }
        // A second image over the first: the card's new table names the new image's own
        // sectors, since a plain image maps its first sectors one to one, so each goes back to
        // its own place.
        if (is_mapped(form.Device_Generation)) {
            Bytes again = image;
            for (const std::size_t s : {0u, 2u})
                std::fill_n(again.begin() + static_cast<std::ptrdiff_t>(s * 65536), 64, 0x3C);
            const std::string second = form.Program_Dir + "again.bin";
            std::ofstream(second, std::ios::binary)
                .write(reinterpret_cast<const char*>(again.data()),
                       static_cast<std::streamsize>(again.size()));
            form.OpenDialog1.filter_index = 4;
            ASSERT_TRUE(form.Function_LoadFromFile(second));
            ASSERT_TRUE(form.Function_Auto()) << form.Last_Fault;
            ASSERT_TRUE(form.Function_Read_MAPPING_TABLE());
            for (std::uint32_t s = 0; s < 3; ++s)
                EXPECT_EQ(f.sim->cartridge().flash().read_block(form.Mapping_Table[s]),
                          Bytes(again.begin() + s * 65536, again.begin() + (s + 1) * 65536))
                    << "sector " << s << " through the card's table";
        }
    }
}

}  // namespace
}  // namespace kadexa
