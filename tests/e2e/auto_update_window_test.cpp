// The edition-4 station end to end: the headless window over a pty to a kadexa-sim card and
// the auto-install service on loopback. A downloaded order whose set cannot be loaded leaves
// the card's image file byte for byte as it was, and the order stays downloaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "card_image_file.h"
#include "core/download/curl_http_client.h"
#include "core/download/order_state.h"
#include "device_e2e.h"
#include "software_files.h"
#include "support/server_double.h"

namespace kadexa::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSerial = "00012C5A";
constexpr const char* kId = "shop1";
constexpr const char* kPassword = "pw";

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void write_text(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct Folder {
    const char* why;
    const char* file;  // nullptr: the folder is empty
};
constexpr Folder kFolders[] = {
    {"an empty order folder", nullptr},
    {"an order folder holding a file that is not a BN file", "FORD.bn"},
};

TEST(AutoUpdateWindow, ASetThatCannotBeLoadedLeavesTheCardAsItWas) {
    for (const Folder& c : kFolders) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        const std::string image = dir.path() + "card.img";
        ASSERT_EQ(write_card_image(image, 3,
                                   test::CardImageBuilder(1024)
                                       .entry(test::fat_entry(2, "OBDII", 0, 2))
                                       .entry(test::fat_entry(3, "FORD", 2, 1))
                                       .build()),
                  "");
        SimCard card({"--gen", "3", "--serial", "00 01 2C 5A", "--image", image});
        ASSERT_TRUE(card.ready()) << card.process().err();
        const std::vector<std::uint8_t> before = read_file(image);

        test::ServerDouble server;
        server.add_account(kId, kPassword);
        CurlHttpClient http;
        RealWindow w(card.link(), {.Edition = kEditionAutoUpdate}, &http);
        TForm_MAIN& form = *w.form;
        form.orders().Order_Server = server.base();
        const std::string vantrel = form.Program_Dir + "vantrel/";
        const std::string folder =
            form.Program_Dir + "dl/OrderNumber_77/KDX[" + std::string(kSerial) + "]";
        write_text(vantrel + "vantrel.ini",
                   "[Vantrel]\r\nwork directory=" + form.Program_Dir + "dl\r\n");
        fs::create_directories(folder);
        if (c.file != nullptr) write_text(folder + "/" + c.file, "not a software file");
        const std::vector<std::string> state{"002", "77", folder, "2026/01/02"};
        write_text(vantrel + "info/KDX3_" + kSerial,
                   state[0] + "\r\n" + state[1] + "\r\n" + state[2] + "\r\n" + state[3] + "\r\n");

        form.FormShow();
        ASSERT_TRUE(w.pump_until([&] { return form.Detect_Done && form.Device_Connected; }, 20000))
            << form.StaticText_Status2.caption;
        ASSERT_EQ(form.Device_SN_Hex, kSerial);
        ASSERT_TRUE(w.pump_until([&] { return form.Panel3.visible; }, 5000));
        form.Edit1.caption = kId;
        form.MaskEdit1.caption = kPassword;
        form.Button5Click();
        const std::string kept = "nothing on the SCANNER was changed";
        ASSERT_TRUE(w.pump_until(
            [&] {
                for (const std::string& t : w.dialogs.texts())
                    if (t.find(kept) != std::string::npos) return true;
                return false;
            },
            20000))
            << (w.dialogs.boxes.empty() ? form.Label10.caption : w.dialogs.texts().back());
        for (const std::string& t : w.dialogs.texts()) EXPECT_NE(t, "Program OK!");
        EXPECT_EQ(lines_of(vantrel + "info/KDX3_" + kSerial), state);
        form.FormClose();
        w.port.close();
        EXPECT_EQ(card.unplug(), 0);
        EXPECT_TRUE(read_file(image) == before) << "the card's image file changed";
    }
}

}  // namespace
}  // namespace kadexa::e2e
