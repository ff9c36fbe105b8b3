// The print tab's pure parts: the converter chosen by extension, the picture sizes the
// encoders accept, and the customer-records program's places, requests and answer.
#include "core/ui/print_picture.h"

#include <gtest/gtest.h>

#include "core/ui/print_crm.h"

namespace kadexa::ui {
namespace {

TEST(PrintPicture, TheConverterFollowsTheExtensionInAnyCase) {
    struct Case {
        const char* path;
        PictureKind kind;
        const char* why;
    };
    // The whole path is passed in, so the cases also put raw15 and raw4 where they must not count:
    // in the stem, before a later extension and in a folder name.
    constexpr Case cases[] = {
        {"/x/shot_20261221_101010.raw15", PictureKind::Raw15, "the usual PC name"},
        {"/x/SHOT.RAW15", PictureKind::Raw15, "upper case"},
        {"/x/Shot.Raw4", PictureKind::Raw4, "mixed case"},
        {"/x/scr_raw15.raw4", PictureKind::Raw4, "raw15 in the stem is no extension"},
        {"/x/scr_raw4.raw15", PictureKind::Raw15, "raw4 in the stem is no extension"},
        {"/x/shot.raw15.txt", PictureKind::None, "only the last extension counts"},
        {"/x/shot.raw150", PictureKind::None, "the extension must match whole"},
        {"/x.raw15/shot", PictureKind::None, "a folder's extension is not the file's"},
        {"raw15", PictureKind::None, "no extension at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(picture_kind(c.path), c.kind);
    }
}

TEST(PrintPicture, APictureShorterThanItsLayoutIsRefusedAndLongerOnesAreCut) {
    // 11 units are 720896 bytes, short of the 768000 that 800 x 480 pixels of two bytes take. The
    // refusal shows as a non-empty fault.
    EXPECT_FALSE(raw15_jpeg(std::vector<std::uint8_t>(11 * 65536)).fault.empty())
        << "an 11-unit .raw15 holds less than 768000 bytes";
    EXPECT_FALSE(raw4_jpeg(std::vector<std::uint8_t>(kRaw4PcBytes - 1)).fault.empty());
    // Five bytes too many are no fault, which matters because a picture stored in whole 65536-byte
    // sectors carries padding at its end.
    const JpegResult colour = raw15_jpeg(std::vector<std::uint8_t>(kRaw15PcBytes + 5, 0x1F));
    EXPECT_TRUE(colour.fault.empty()) << colour.fault;
    const JpegResult grey = raw4_jpeg(std::vector<std::uint8_t>(kRaw4PcBytes, 0x80));
    ASSERT_TRUE(grey.fault.empty()) << grey.fault;
    // Guards the two indexed reads below.
    ASSERT_GT(grey.bytes.size(), 4u);
    EXPECT_EQ(grey.bytes[0], 0xFF);
    EXPECT_EQ(grey.bytes[1], 0xD8) << "a JPEG starts with its SOI marker";
}

TEST(PrintCrm, ThePlacesDefaultUnderTheDataFolderAndFollowTheSettings) {
    const CrmPlaces d = crm_places("/data/", "", "");
    EXPECT_EQ(d.folder, "/data/CRM/");
    EXPECT_EQ(d.program, "/data/CRM/CRM");
    EXPECT_EQ(d.exchange, "/data/CRM/KDX/");
    EXPECT_EQ(d.request(), "/data/CRM/CRMREQ.txt");
    EXPECT_EQ(d.answer(), "/data/CRM/CRMOUT.txt");
    // A folder set without its closing slash gets one, and the exchange folder follows the folder
    // setting, not the program's place.
    const CrmPlaces s = crm_places("/data/", "/srv/crm", "/opt/crm/run");
    EXPECT_EQ(s.folder, "/srv/crm/");
    EXPECT_EQ(s.program, "/opt/crm/run");
    EXPECT_EQ(s.exchange, "/srv/crm/KDX/");
}

TEST(PrintCrm, TheRequestsHaveTheirLines) {
    EXPECT_EQ(customer_request(), "1\n");
    // The third line is the customer's number and the date run together, and an empty last
    // argument still gives its own empty line.
    EXPECT_EQ(insert_request("C7", "20261221", "/p/a.jpg", ""), "2\nC7\nC720261221\n/p/a.jpg\n\n");
    EXPECT_EQ(end_request("C7"), "3\nC7\n");
}

TEST(PrintCrm, TheAnswerGivesUpToFiveLines) {
    EXPECT_FALSE(parse_customer("").has_value()) << "an answer without a line";
    const auto one = parse_customer("C7");
    ASSERT_TRUE(one);
    EXPECT_EQ((*one)[0], "C7");
    EXPECT_EQ((*one)[1], "");
    // Both line ends are taken, CR LF and a lone LF, and the sixth line is dropped.
    const auto many = parse_customer("C7\r\nAnn\r\nx\ny\nz\nextra\n");
    ASSERT_TRUE(many);
    EXPECT_EQ(*many, (TCustomerInfo{"C7", "Ann", "x", "y", "z"}));
    // An empty first line still counts as a line, so a value comes back, unlike for the empty
    // answer above. A caller has to look at the first field to see that nobody was chosen.
    const auto blank = parse_customer("\nAnn\n");
    ASSERT_TRUE(blank);
    EXPECT_EQ((*blank)[0], "") << "an empty first line is no customer";
}

}  // namespace
}  // namespace kadexa::ui
