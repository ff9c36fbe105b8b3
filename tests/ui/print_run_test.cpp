// The print tab on a simulated generation-VI card, on virtual time: the screenshot list, and
// print runs to a stand-in customer-records program that records every request it is given.
// The JPEGs it receives are decoded with djpeg.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ui/print_state.h"
#include "device/device_fixture.h"
#include "support/card_image_builder.h"

namespace kadexa {
namespace {

namespace fsys = std::filesystem;
// The size of one sector. Pictures are padded to whole units, so Load_Image.size() / kUnit is
// exact and gives the next entry's start.
constexpr std::size_t kUnit = 65536;

// Answers request 1 with customer C042 (an empty line when "no_customer" exists), copies the
// picture of request 2 to the log (and gives no answer when "fail_insert" exists), answers 3.
constexpr const char* kCrmScript = R"sh(#!/bin/sh
log="$1"
n=$(ls "$log/requests" | wc -l)
cp CRMREQ.txt "$log/requests/$n.txt"
case "$(head -n 1 CRMREQ.txt)" in
  1) if [ -e no_customer ]; then printf '\n' > CRMOUT.txt
     else printf 'C042\nAnn Lee\n' > CRMOUT.txt; fi ;;
  2) [ -e fail_insert ] && exit 1
     cp "$(sed -n 4p CRMREQ.txt)" "$log/got/$n.jpg"
     echo ok > CRMOUT.txt ;;
  3) echo ok > CRMOUT.txt ;;
esac
)sh";

// A 5-6-5 picture: the left half pure red, the right half pure blue.
std::vector<std::uint8_t> half_red_half_blue(std::size_t bytes) {
    // A full picture is 800 x 480 pixels of two bytes, 768000 bytes. A smaller size cuts it off
    // part way, and bytes past the picture stay zero.
    std::vector<std::uint8_t> v(bytes, 0);
    for (std::size_t i = 0; i + 1 < bytes && i < 768000; i += 2) {
        // i / 2 is the pixel's index and the remainder by 800 its column: bytes 798 and 799 are
        // pixel 399, the last red one, and byte 800 starts pixel 400, the first blue one.
        const bool left = (i / 2) % 800 < 400;
        const std::uint16_t px = left ? 0xF800 : 0x001F;
        // Low byte first: red 0xF800 is stored as 00 F8, blue 0x001F as 1F 00.
        v[i] = static_cast<std::uint8_t>(px & 0xFF);
        v[i + 1] = static_cast<std::uint8_t>(px >> 8);
    }
    return v;
}

std::string read_text(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so the comparison that follows fails
    // instead of the read.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A decoded picture, its channels interleaved row by row. The default value, with no pixels and no
// channels, stands for a failed decode.
struct Decoded {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels;
    double mean(int channel) const {
        double sum = 0;
        for (std::size_t i = static_cast<std::size_t>(channel); i < pixels.size();
             i += static_cast<std::size_t>(channels))
            sum += pixels[i];
        // Size over channels is the number of pixels: 1152000 / 3 = 384000 for a full colour
        // picture. A failed decode gives 0 / 0, a NaN, which EXPECT_NEAR rejects.
        return sum / (static_cast<double>(pixels.size()) / channels);
    }
    // The mean of one column, all channels together.
    double column_mean(int x) const {
        double sum = 0;
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < channels; ++c)
                sum += pixels[static_cast<std::size_t>(((y * width) + x) * channels + c)];
        return sum / (height * channels);
    }
};

// djpeg's PNM output (P5 grey or P6 colour, maximum 255).
Decoded djpeg(const std::string& jpeg) {
    Decoded d;
    // The error output is dropped, so a file djpeg cannot read shows up as output without a PNM
    // header and ends in the empty result below.
    FILE* p = popen(("djpeg -pnm '" + jpeg + "' 2>/dev/null").c_str(), "r");
    if (!p) return d;
    std::string out;
    char buf[65536];
    // Appended by length, because pixel data may hold zero bytes.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    char magic[3] = {};
    int max = 0, used = 0;
    // %n stores how many characters the header took and does not count towards the 4 conversions.
    if (std::sscanf(out.c_str(), "%2s %d %d %d%n", magic, &d.width, &d.height, &max, &used) != 4)
        return {};
    d.channels = std::string(magic) == "P6" ? 3 : 1;
    // Exactly one whitespace byte parts the header from the pixels, which may themselves begin
    // with a whitespace value. For "P6\n800 480\n255\n" used is 14 and the pixels start at 15.
    d.pixels.assign(out.begin() + used + 1, out.end());
    return d;
}

class Print : public ::testing::Test {
protected:
    test::DeviceFixture f;
    std::string crm, log;

    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without djpeg reports no
        // failures.
        if (std::system("command -v djpeg >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is needed to decode the pictures";
    }

    // A detected card holding the pictures, the print tab active, and the stand-in program.
    TForm_MAIN& card_with(
        std::initializer_list<std::tuple<const char*, std::vector<std::uint8_t>, const char*>>
            files) {
        f.card("COM1", 6);
        TForm_MAIN& form = f.detected("COM1");
        for (const auto& [name, data, folder] : files) {
            // Rounded up to whole units: 768000 bytes take 12, 192000 take 3 and 1000 take 1.
            const auto sectors = static_cast<std::uint32_t>((data.size() + kUnit - 1) / kUnit);
            // The start is taken before the data are appended below. In an empty image a first
            // picture of 12 units starts at 0 and the next one at 12.
            KDX_FatData e =
                test::fat_entry(2, name, static_cast<std::uint32_t>(form.Load_Image.size() / kUnit),
                                sectors, folder, "");
            std::vector<std::uint8_t> units = data;
            // Without the padding the next entry's start would be rounded down into this one's
            // data.
            units.resize(sectors * kUnit, 0xFF);
            form.Load_Image.insert(form.Load_Image.end(), units.begin(), units.end());
            // Slots count from 1, so the raised count is also the new entry's slot, which is then
            // handed to FATADD on its own.
            form.FatData_IN[static_cast<std::size_t>(++form.FatCount_IN)] = e;
            const std::uint16_t slots[] = {static_cast<std::uint16_t>(form.FatCount_IN)};
            // EXPECT rather than ASSERT: a fatal assertion needs a function returning void, and
            // this one returns the form.
            EXPECT_TRUE(form.KDX6_Function_FATADD(slots)) << name;
        }
        EXPECT_TRUE(form.KDX6_Function_Program());
        EXPECT_TRUE(form.KDX6_Write_Both_Tables());
        form.KDX6_Build_FAT_OUT_UI();
        form.PageControl_KDX.active_page = "TabSheet_Print";
        form.ItemFAT_OUT();

        // crm ends with a slash and log does not; paths built from them depend on that. The script
        // looks for its knob files in its working folder and the tests create them in crm, so the
        // program has to be started there.
        crm = f.data.path() + "CRM/";
        log = f.data.path() + "crm_log";
        fsys::create_directories(crm);
        fsys::create_directories(log + "/requests");
        fsys::create_directories(log + "/got");
        const std::string script = f.data.path() + "crm.sh";
        // The temporary stream is closed at the end of the statement, so the script is complete on
        // disk before anything runs it.
        std::ofstream(script) << kCrmScript;
        const std::string wrapper = crm + "CRM";
        // The wrapper supplies the log folder as the script's first argument. The script is read
        // by sh, so the wrapper alone needs the execute permission.
        std::ofstream(wrapper) << "#!/bin/sh\nexec sh '" << script << "' '" << log << "'\n";
        ::chmod(wrapper.c_str(), 0755);
        // Boxes shown during the set-up are dropped, so the tests count those of the print run
        // alone.
        f.dialogs.boxes.clear();
        return form;
    }
    // The requests in the order they were sent. The script names each after the number of files
    // already there, so the first is 0.txt, and emptying the folder restarts the count. The
    // picture sent with request n is got/n.jpg.
    std::vector<std::string> requests() const {
        std::vector<std::string> r;
        for (int n = 0; fsys::exists(log + "/requests/" + std::to_string(n) + ".txt"); ++n)
            r.push_back(read_text(log + "/requests/" + std::to_string(n) + ".txt"));
        return r;
    }
    // Files the run left in the exchange folder.
    std::vector<std::string> left_in_exchange() const {
        std::vector<std::string> names;
        // With the error code a folder that does not exist gives an empty range instead of an
        // exception, and counts as nothing left.
        std::error_code ec;
        for (const auto& e : fsys::directory_iterator(crm + "KDX", ec))
            names.push_back(e.path().filename().string());
        return names;
    }
    // After card_with the print list shows its top, the [PrintScreen] folder row, so selecting
    // every row there asks for the pictures below it, those in subfolders included.
    static void select_all(ListView& list) {
        for (ListItem& row : list.items) row.selected = true;
    }
};

// The third entry has PrintScreen below Tool: the name counts at the top of the path, not further
// down.
TEST_F(Print, OnlyThePicturesUnderPrintScreenAreListed) {
    TForm_MAIN& form =
        card_with({{"a.raw15", half_red_half_blue(768000), "PrintScreen"},
                   {"b.raw4", std::vector<std::uint8_t>(192000, 0x88), "PrintScreen\\Ford"},
                   {"c.raw4", std::vector<std::uint8_t>(192000, 0x88), "Tool\\PrintScreen"},
                   {"BMW", std::vector<std::uint8_t>(1000, 1), "Europe"}});
    ASSERT_FALSE(form.TreeView_FAT_PrintScreen.nodes.empty());
    EXPECT_EQ(form.TreeView_FAT_PrintScreen.nodes[0].text, "ROOT");
    std::vector<std::string> trees;
    for (const TreeNode& n : form.TreeView_FAT_PrintScreen.nodes) trees.push_back(n.text);
    EXPECT_EQ(std::count(trees.begin(), trees.end(), "Europe"), 0) << "software is no picture";
    ASSERT_EQ(form.ListView_FAT_PrintScreen.items.size(), 1u)
        << "the top shows the PrintScreen folder alone, not Tool";
    EXPECT_EQ(form.ListView_FAT_PrintScreen.items[0].caption, "[PrintScreen]");
}

TEST_F(Print, TwoPicturesAreFiledUnderOneCustomerWithOneClosingRequestAndNothingLeft) {
    TForm_MAIN& form =
        card_with({{"a.raw15", half_red_half_blue(768000), "PrintScreen"},
                   {"b.raw4", std::vector<std::uint8_t>(192000, 0x88), "PrintScreen"}});
    select_all(form.ListView_FAT_PrintScreen);
    form.Button_printClick();
    // The message after << is evaluated on failure alone, so front() is not called on an empty
    // list. The same holds for left_in_exchange().front() below.
    EXPECT_TRUE(f.dialogs.boxes.empty()) << f.dialogs.texts().front();

    const std::vector<std::string> r = requests();
    ASSERT_EQ(r.size(), 4u) << "choose, two filings, close";
    EXPECT_EQ(r[0], "1\n");
    EXPECT_EQ(r[3], "3\nC042\n");
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        // rfind with position 0 tests for a prefix: the kind of request, the customer's number,
        // and a third line that begins with the number again. The fourth line is the picture's
        // path, which the script copies from.
        EXPECT_EQ(r[static_cast<std::size_t>(i)].rfind("2\nC042\nC042", 0), 0u)
            << r[static_cast<std::size_t>(i)];
        EXPECT_NE(r[static_cast<std::size_t>(i)].find(".jpg\n\n"), std::string::npos)
            << "the picture's line, then the empty last line";
    }
    EXPECT_TRUE(left_in_exchange().empty()) << left_in_exchange().front();

    // Request 0 chose the customer, so the first picture is number 1.
    const Decoded colour = djpeg(log + "/got/1.jpg");
    ASSERT_EQ(colour.width, 800);
    ASSERT_EQ(colour.height, 480);
    ASSERT_EQ(colour.channels, 3);
    // Half of 255. The tolerance is tight enough to notice red 31 widened to 248 instead of 255,
    // whose half, 124, is 3.5 away.
    EXPECT_NEAR(colour.mean(0), 127.5, 3) << "half the picture red";
    EXPECT_NEAR(colour.mean(1), 0, 3);
    EXPECT_NEAR(colour.mean(2), 127.5, 3) << "half the picture blue";

    // 192000 bytes of two pixels each are the 384000 pixels of 800 x 480.
    const Decoded grey = djpeg(log + "/got/2.jpg");
    ASSERT_EQ(grey.width, 800);
    ASSERT_EQ(grey.height, 480);
    EXPECT_EQ(grey.channels, 1) << "a raw4 picture is grey";
    EXPECT_NEAR(grey.mean(0), 128, 2) << "0x88 is two pixels of grey 0x80";
    // The overall mean would not show this: one black column of 800 lowers it by just 0.16.
    EXPECT_NEAR(grey.column_mean(799), 128, 2) << "the last column is converted too";
}

// A stop asked part way (Ctrl-C on a terminal) ends the run before the next picture: what
// was filed stays filed, the customer-records program's session is closed, nothing is left.
TEST_F(Print, AStopAskedPartWayFilesNoMoreAndClosesTheSession) {
    TForm_MAIN& form =
        card_with({{"a.raw15", half_red_half_blue(768000), "PrintScreen"},
                   {"b.raw4", std::vector<std::uint8_t>(192000, 0x88), "PrintScreen"}});
    select_all(form.ListView_FAT_PrintScreen);
    // False while the customer is chosen and the first picture is filed, true from then on.
    form.print_tab().Print_Stop_Asked = [&form] {
        return form.print_tab().Print_Filed.size() >= 1;
    };
    form.Button_printClick();
    EXPECT_EQ(form.print_tab().Print_Filed.size(), 1u);
    const std::vector<std::string> r = requests();
    ASSERT_EQ(r.size(), 3u) << "choose, one filing, close";
    EXPECT_EQ(r[2], "3\nC042\n");
    EXPECT_TRUE(left_in_exchange().empty()) << left_in_exchange().front();

    // Asked before the customer is chosen: nothing is sent at all.
    fsys::remove_all(log + "/requests");
    // The script counts and writes in this folder, so it has to exist again; now any file in it
    // would come from the second run.
    fsys::create_directories(log + "/requests");
    form.print_tab().Print_Stop_Asked = [] { return true; };
    form.Button_printClick();
    EXPECT_TRUE(requests().empty());
    // The first run left one entry here, so this also shows that a new run starts its list afresh.
    EXPECT_TRUE(form.print_tab().Print_Filed.empty());
    EXPECT_TRUE(left_in_exchange().empty());
}

TEST_F(Print, SameNamedPicturesInOneSecondGetTheirOwnFiles) {
    TForm_MAIN& form =
        card_with({{"s.raw4", std::vector<std::uint8_t>(192000, 0x88), "PrintScreen"},
                   {"s.raw4", std::vector<std::uint8_t>(192000, 0x44), "PrintScreen\\Ford"}});
    form.PageControl_KDX.active_page = "TabSheet_Print";
    select_all(form.ListView_FAT_PrintScreen);
    form.Button_printClick();
    const std::vector<std::string> r = requests();
    ASSERT_EQ(r.size(), 4u);
    // Compared from the PC path onwards, so that a difference earlier in the request cannot pass
    // for two files. A request without the path makes substr throw, which fails the test.
    EXPECT_NE(r[1].substr(r[1].find(f.data.path())), r[2].substr(r[2].find(f.data.path())))
        << "two PC files";
    // Sorted, because the order in which the two are filed does not matter here.
    std::vector<double> means;
    for (const char* got : {"/got/1.jpg", "/got/2.jpg"}) means.push_back(djpeg(log + got).mean(0));
    std::sort(means.begin(), means.end());
    EXPECT_NEAR(means[0], 64, 2) << "0x44 survives";
    EXPECT_NEAR(means[1], 128, 2) << "0x88 survives";
}

TEST_F(Print, AShortColourPictureIsRefusedAndTheOthersGoOn) {
    // 11 whole units are 720896 bytes, short of 768000, and get no padding. One byte more would be
    // padded to 12 units, 786432 bytes, and look long enough.
    TForm_MAIN& form =
        card_with({{"short.raw15", half_red_half_blue(11 * kUnit), "PrintScreen"},
                   {"b.raw4", std::vector<std::uint8_t>(192000, 0x88), "PrintScreen"}});
    select_all(form.ListView_FAT_PrintScreen);
    form.Button_printClick();
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_NE(f.dialogs.boxes[0].text.find("short"), std::string::npos) << f.dialogs.boxes[0].text;
    // The refused picture sends no request, so request 1 is already the raw4.
    const std::vector<std::string> r = requests();
    ASSERT_EQ(r.size(), 3u) << "choose, the raw4 filed, close";
    EXPECT_NE(r[1].find("b_"), std::string::npos) << r[1];
    EXPECT_TRUE(left_in_exchange().empty());
}

TEST_F(Print, EveryEndingLeavesTheExchangeFolderEmptyAndAStaleAnswerIsNoSuccess) {
    struct Case {
        const char* knob;
        const char* box;
        std::size_t requests;
        const char* why;
    };
    // Two pictures are selected in both cases, so the counts also show that the run ends at the
    // first failure: 1 is the choice alone, 2 the choice and one failed filing.
    constexpr Case cases[] = {
        {"no_customer", "No customer been selected!", 1, "the person chose nobody"},
        {"fail_insert", "Inserted file to CRM error!", 2,
         "the filing fails although request 1 left an answer"},
    };
    TForm_MAIN& form =
        card_with({{"a.raw4", std::vector<std::uint8_t>(192000, 0x88), "PrintScreen"},
                   {"b.raw4", std::vector<std::uint8_t>(192000, 0x88), "PrintScreen"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fsys::remove_all(log + "/requests");
        fsys::create_directories(log + "/requests");
        // An empty file is enough, as the script tests only that it exists.
        std::ofstream(crm + c.knob) << "";
        f.dialogs.boxes.clear();
        select_all(form.ListView_FAT_PrintScreen);
        form.Button_printClick();
        EXPECT_EQ(f.dialogs.texts(), std::vector<std::string>{c.box});
        EXPECT_EQ(requests().size(), c.requests) << "no closing request after a failure";
        EXPECT_TRUE(left_in_exchange().empty()) << left_in_exchange().front();
        // A leftover no_customer would end the next case at request 1, before fail_insert is
        // reached.
        fsys::remove(crm + c.knob);
    }
}

// The data are those of a picture that prints under a lower-case name, so the extension's case
// alone causes the refusal. It comes before the customer is asked for: not even request 1 is sent.
TEST_F(Print, AnUpperCaseExtensionIsNotPrintableAndNothingIsSent) {
    TForm_MAIN& form = card_with({{"A.RAW15", half_red_half_blue(768000), "PrintScreen"}});
    select_all(form.ListView_FAT_PrintScreen);
    form.Button_printClick();
    EXPECT_EQ(f.dialogs.texts(), std::vector<std::string>{"This file can not be printed!!!"});
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(left_in_exchange().empty());
}

TEST_F(Print, WithoutACardThePrintButtonDoesNothing) {
    TForm_MAIN& form =
        card_with({{"a.raw4", std::vector<std::uint8_t>(192000, 0x88), "PrintScreen"}});
    // Cleared after card_with, which needs the card to detect and program it. The row is still
    // selected, so a missing selection is not what stops the run.
    form.Device_Connected = false;
    select_all(form.ListView_FAT_PrintScreen);
    form.Button_printClick();
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(f.dialogs.boxes.empty());
}

}  // namespace
}  // namespace kadexa
