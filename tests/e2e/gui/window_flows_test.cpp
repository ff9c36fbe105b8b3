// The windows' flows end to end: LOAD through Qt's file dialog, BURN, Delete, a card pulled in
// the middle of a BURN and plugged in again, a port another program holds, and the R&D
// window's Copy to cartridge, AUTO and Verify, through the real widgets against kadexa-sim
// over a pty; what the card holds afterwards is read back with kadexa-cli.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <set>

#include "core/files/sector.h"
#include "e2e/card_image_file.h"
#include "e2e/cli_catalogue_json.h"
#include "e2e/gui/window_session.h"
#include "e2e/software_files.h"

namespace kadexa::e2e {
namespace {

using files::kSectorSize;

constexpr std::uint16_t kTableA = 7998, kTableB = 7999;
constexpr int kDetectMs = 20000;

// A generation V card holding its system software and, when given, more entries.
std::string card_image(const std::string& dir, std::initializer_list<Software> installed) {
    const std::string image = dir + "card.img";
    test::CardImageBuilder b(7968, true);
    b.entry(test::fat_entry(2, "SYSTEM", 0, 2));
    std::uint32_t start = 2;
    for (const Software& s : installed) {
        b.entry(test::fat_entry(2, s.name, start, static_cast<std::uint32_t>(s.sectors)));
        start += static_cast<std::uint32_t>(s.sectors);
    }
    b.table_at(kTableA, kTableB);
    return write_card_image(image, 5, b.build()).empty() ? image : std::string();
}

// software as a .bn file in dir, made by kadexa-cli bn encode.
bool write_bn(const std::string& dir, const Software& s) {
    const std::string bin = dir + s.name + ".bin";
    write_file(bin, software_image(s.name, s.sectors, s.seed));
    return run_cli({"bn", "encode", bin, dir + s.name + ".bn"}).rc == 0;
}

// The rows of a list as "brand|version|space".
std::vector<std::string> rows(WindowSession& s, const char* list) {
    std::vector<std::string> out;
    auto* tree = qobject_cast<QTreeWidget*>(s.window->widget_for(list));
    if (tree == nullptr) return out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        std::string row;
        for (int c = 0; c < tree->columnCount(); ++c)
            row += (c ? "|" : "") + tree->topLevelItem(i)->text(c).toStdString();
        out.push_back(row);
    }
    return out;
}

bool has_row(WindowSession& s, const char* list, const std::string& brand) {
    for (const std::string& r : rows(s, list))
        if (r.rfind(brand + "|", 0) == 0) return true;
    return false;
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& t : v) out += t + "\n";
    return out;
}

bool detected(WindowSession& s) {
    return s.form->Detect_Done && s.form->Device_Connected && !s.form->Operation_Busy;
}

// Sectors of a card's entry read back by kadexa-cli equal the software's image (its sector
// 1 is the file's catalogue record, not card data).
void expect_on_card(const std::string& port, const std::string& dir, const Software& s) {
    SCOPED_TRACE(s.name);
    const nlohmann::json list = list_json(port);
    const nlohmann::json* e = entry_named(list, s.name);
    ASSERT_NE(e, nullptr) << list.dump();
    const std::uint32_t start = (*e)["start"];
    ASSERT_EQ((*e)["sectors"], s.sectors);
    const std::string back = dir + s.name + ".back";
    const CliResult r = run_cli({"read-sectors", std::to_string(start),
                                 std::to_string(start + s.sectors - 1), back, "--port", port},
                                {}, 60000);
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::vector<std::uint8_t> got = read_file(back),
                                    want = software_image(s.name, s.sectors, s.seed);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t j = 0; j < s.sectors; ++j) {
        if (j == 1) continue;
        const auto at = static_cast<std::ptrdiff_t>(j * kSectorSize);
        EXPECT_TRUE(
            std::equal(want.begin() + at, want.begin() + at + kSectorSize, got.begin() + at))
            << "sector " << j;
    }
}

constexpr Software kBmw{"BMW", 3, 0x10}, kOpel{"OPEL", 2, 0x80};

TEST(CustomerWindow, LoadTwoFilesBurnThemAndTheCardHoldsTheirImages) {
    test::TempDir dir;
    const std::string image = card_image(dir.path(), {});
    ASSERT_FALSE(image.empty());
    PluggableCard card({"--gen", "5", "--image", image}, dir.path() + "card");
    ASSERT_TRUE(card.plug());
    {
        WindowSession s(card.link(), {.Edition = 2});
        ASSERT_TRUE(write_bn(s.form->Program_Dir, kBmw) && write_bn(s.form->Program_Dir, kOpel));
        s.open();
        ASSERT_TRUE(s.pump_until([&] { return detected(s); }, kDetectMs))
            << s.form->StaticText_Status2.caption << joined(s.boxes.texts);
        s.shot("burn-1-detected");
        const std::string free_before = s.text("StaticText_FreeSpace");
        EXPECT_EQ(free_before, "7966Unit");

        s.boxes.expect(choose_files({"BMW.bn", "OPEL.bn"}, [](QDialog& d) {
            WindowSession::shot(d, "burn-2-load-dialog");
        }));
        s.boxes.expect(answer_box("Load OK!", QMessageBox::Ok));
        ASSERT_TRUE(s.click("Button2")) << "LOAD is shown and enabled";
        ASSERT_TRUE(s.pump_until(
            [&] {
                return has_row(s, "ListView_FAT_IN", "BMW") &&
                       has_row(s, "ListView_FAT_IN", "OPEL");
            },
            10000))
            << joined(rows(s, "ListView_FAT_IN")) << joined(s.boxes.texts);
        s.shot("burn-3-loaded");
        EXPECT_EQ(rows(s, "ListView_FAT_IN"),
                  (std::vector<std::string>{"BMW|V1.00 |3Units", "OPEL|V1.00 |2Units"}))
            << "each item with the space it needs";

        s.boxes.expect(answer_box("Program OK!", QMessageBox::Ok));

        ASSERT_TRUE(s.click("Button1")) << "BURN is shown and enabled";
        ASSERT_TRUE(s.pump_until(
            [&] {
                return s.form->StaticText_Status1.caption == "Program OK!" &&
                       !s.form->Operation_Busy;
            },
            60000))
            << s.form->StaticText_Status1.caption << " " << s.form->StaticText_Status2.caption
            << joined(s.boxes.texts);
        s.pump_until([] { return false; }, 200);
        s.shot("burn-4-program-ok");
        EXPECT_TRUE(has_row(s, "ListView_FAT_OUT", "BMW")) << joined(rows(s, "ListView_FAT_OUT"));
        EXPECT_TRUE(has_row(s, "ListView_FAT_OUT", "OPEL"));
        EXPECT_EQ(s.text("StaticText_FreeSpace"), "7961Unit") << "five sectors fewer";
        EXPECT_TRUE(s.boxes.unexpected.empty()) << joined(s.boxes.unexpected);
    }
    expect_on_card(card.link(), dir.path(), kBmw);
    expect_on_card(card.link(), dir.path(), kOpel);
}

// Loads files through LOAD and the file dialog; true once the IN list shows them all.
bool load(WindowSession& s, std::vector<std::string> files, const std::string& shot) {
    std::vector<std::string> names;
    for (const std::string& f : files) names.push_back(f + ".bn");
    s.boxes.expect(choose_files(names, [shot](QDialog& d) { WindowSession::shot(d, shot); }));
    s.boxes.expect(answer_box("Load OK!", QMessageBox::Ok));
    if (!s.click("Button2")) return false;
    return s.pump_until(
        [&] {
            for (const std::string& f : files)
                if (!has_row(s, "ListView_FAT_IN", f)) return false;
            return !s.form->Operation_Busy;
        },
        10000);
}

TEST(CustomerWindow, DeleteRemovesTheChosenItemAndItsSpaceComesBack) {
    test::TempDir dir;
    const std::string image = card_image(dir.path(), {kBmw, kOpel});
    ASSERT_FALSE(image.empty());
    PluggableCard card({"--gen", "5", "--image", image}, dir.path() + "card");
    ASSERT_TRUE(card.plug());
    {
        WindowSession s(card.link(), {.Edition = 2});
        s.open();
        ASSERT_TRUE(s.pump_until([&] { return detected(s); }, kDetectMs));
        ASSERT_TRUE(has_row(s, "ListView_FAT_OUT", "OPEL")) << joined(rows(s, "ListView_FAT_OUT"));
        EXPECT_EQ(s.text("StaticText_FreeSpace"), "7961Unit");

        // OPEL chosen in the list with the mouse, then Delete.
        auto* list = qobject_cast<QTreeWidget*>(s.window->widget_for("ListView_FAT_OUT"));
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem* opel = nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == "OPEL") opel = list->topLevelItem(i);
        ASSERT_NE(opel, nullptr);
        list->setCurrentItem(opel);
        s.pump_until([] { return false; }, 100);
        s.shot("delete-1-chosen");
        s.boxes.expect([](QDialog& d) {
            WindowSession::shot(d, "delete-2-asked");
            return answer_box("", QMessageBox::Yes)(d);
        });
        ASSERT_TRUE(s.click("Button_DEL")) << "Delete is enabled once an item is chosen";
        ASSERT_TRUE(s.pump_until(
            [&] { return !s.form->Operation_Busy && !has_row(s, "ListView_FAT_OUT", "OPEL"); },
            60000))
            << s.form->StaticText_Status1.caption << joined(s.boxes.texts);
        s.pump_until([&] { return s.text("StaticText_FreeSpace") == "7963Unit"; }, 2000);
        s.shot("delete-3-removed");
        EXPECT_EQ(s.text("StaticText_FreeSpace"), "7963Unit") << "OPEL's two sectors are free";
        EXPECT_TRUE(has_row(s, "ListView_FAT_OUT", "BMW"));
        EXPECT_TRUE(s.boxes.done()) << joined(s.boxes.texts);
    }
    const nlohmann::json list = list_json(card.link());
    EXPECT_EQ(entry_named(list, "OPEL"), nullptr) << list.dump();
    EXPECT_NE(entry_named(list, "BMW"), nullptr) << list.dump();
}

TEST(CustomerWindow, ACardPulledDuringBurnIsGoneAtOnceAndFoundAgainWhenPluggedBack) {
    test::TempDir dir;
    const std::string image = card_image(dir.path(), {kOpel});
    ASSERT_FALSE(image.empty());
    PluggableCard card({"--gen", "5", "--image", image}, dir.path() + "card");
    ASSERT_TRUE(card.plug());
    constexpr Software kBig{"FIAT", 60, 0x30};
    WindowSession s(card.link(), {.Edition = 2});
    ASSERT_TRUE(write_bn(s.form->Program_Dir, kBig));
    s.open();
    ASSERT_TRUE(s.pump_until([&] { return detected(s); }, kDetectMs));
    ASSERT_TRUE(load(s, {"FIAT"}, "pull-1-load-dialog"));

    // The cable is pulled once the first sectors are written.
    bool pulled = false;
    std::uint64_t pulled_at = 0;
    s.watch = [&] {
        if (pulled || s.form->ProgressBar_PROG.position < 10) return;
        pulled = true;
        s.shot("pull-2-burning");
        card.pull();
        pulled_at = s.loop.now_ms();
    };
    ASSERT_TRUE(s.click("Button1"));
    ASSERT_TRUE(s.pump_until([&] { return pulled; }, 60000)) << "the burn got under way";
    const auto gone = [&] {
        return !s.form->Operation_Busy && s.form->Detect_Done &&
               s.text("StaticText_CUST_Device_1") != "Device EXIST" &&
               rows(s, "ListView_FAT_OUT").empty() && rows(s, "ListView_FAT_IN").empty();
    };
    ASSERT_TRUE(s.pump_until(gone, 3000))
        << s.text("StaticText_CUST_Device_1") << " | " << s.form->StaticText_Status2.caption
        << joined(rows(s, "ListView_FAT_OUT"));
    const std::uint64_t failure_ms = s.loop.now_ms() - pulled_at;
    s.shot("pull-3-gone");
    EXPECT_EQ(s.text("StaticText_CUST_Device_1"), "Device not EXIST");
    EXPECT_TRUE(s.text("StaticText_FreeSpace").empty()) << "no stale space figures";

    ASSERT_TRUE(card.plug()) << "the same image on the same link";
    const std::uint64_t plugged_at = s.loop.now_ms();
    ASSERT_TRUE(
        s.pump_until([&] { return detected(s) && has_row(s, "ListView_FAT_OUT", "OPEL"); }, 5000))
        << "found again by itself within 5 s: " << s.text("StaticText_CUST_Device_1") << " | "
        << s.form->StaticText_Status2.caption;
    const std::uint64_t found_ms = s.loop.now_ms() - plugged_at;
    s.shot("pull-4-found-again");
    EXPECT_TRUE(has_row(s, "ListView_FAT_OUT", "SYSTEM"));
    EXPECT_EQ(s.text("StaticText_CUST_Device_1"), "Device EXIST");
    RecordProperty("failure_shown_ms", std::to_string(failure_ms));
    RecordProperty("found_again_ms", std::to_string(found_ms));
}

TEST(CustomerWindow, APortAnotherProgramHoldsNamesItAndIsProbedOnceFreed) {
    test::TempDir dir;
    const std::string image = card_image(dir.path(), {kOpel});
    ASSERT_FALSE(image.empty());
    PluggableCard card({"--gen", "5", "--image", image}, dir.path() + "card");
    ASSERT_TRUE(card.plug());
    // Another program keeps the card's terminal open, as a terminal program would.
    auto holder = std::make_unique<test::ChildProcess>(
        "/bin/sh", std::vector<std::string>{"-c", "exec 3<>\"$0\"; exec sleep 60", card.pty()});
    const std::string held_by = "in use by sleep";
    WindowSession s(card.link(), {.Edition = 2});
    s.open();
    ASSERT_TRUE(s.pump_until(
        [&] {
            return s.form->Detect_Done &&
                   s.text("StaticText_Status2").find(held_by) != std::string::npos;
        },
        kDetectMs))
        << s.text("StaticText_Status2");
    s.shot("held-1-port-in-use");
    EXPECT_EQ(s.text("StaticText_CUST_Device_1"), "Device not EXIST");
    EXPECT_NE(s.text("StaticText_Status2").find(card.link()), std::string::npos)
        << "the port named: " << s.text("StaticText_Status2");

    holder.reset();  // the other program ends
    ASSERT_TRUE(
        s.pump_until([&] { return detected(s) && has_row(s, "ListView_FAT_OUT", "OPEL"); }, 5000))
        << "probed again once freed: " << s.text("StaticText_Status2");
    s.shot("held-2-freed-and-found");
    EXPECT_EQ(s.text("StaticText_Status2").find(held_by), std::string::npos);
}

// The R&D window: LoadFile, Copy to cartridge, AUTO, then Verify.
TEST(RndWindow, LoadCopyToCartridgeAutoAndVerify) {
    test::TempDir dir;
    const std::string image = card_image(dir.path(), {});
    ASSERT_FALSE(image.empty());
    PluggableCard card({"--gen", "5", "--image", image}, dir.path() + "card");
    ASSERT_TRUE(card.plug());
    {
        WindowSession s(card.link(), {.Edition = 1});
        ASSERT_TRUE(write_bn(s.form->Program_Dir, kBmw) && write_bn(s.form->Program_Dir, kOpel));
        s.open();
        ASSERT_TRUE(s.pump_until([&] { return detected(s); }, kDetectMs))
            << s.form->StaticText_Status2.caption << joined(s.boxes.texts);
        s.shot("rnd-1-detected");

        s.boxes.expect(choose_files({"BMW.bn", "OPEL.bn"}, [](QDialog& d) {
            WindowSession::shot(d, "rnd-2-load-dialog");
        }));
        ASSERT_TRUE(s.click("Button_LoadFile"));
        ASSERT_TRUE(s.pump_until(
            [&] {
                return !s.form->Operation_Busy && has_row(s, "ListView_FAT_IN", "BMW") &&
                       has_row(s, "ListView_FAT_IN", "OPEL");
            },
            10000))
            << joined(rows(s, "ListView_FAT_IN")) << joined(s.boxes.texts);
        s.shot("rnd-3-loaded");

        ASSERT_TRUE(s.click("Button_SelectAll_IN"));
        s.pump_until([] { return false; }, 100);
        ASSERT_TRUE(s.click("Button_Install")) << "Copy to cartridge";
        ASSERT_TRUE(s.pump_until(
            [&] { return !s.form->Operation_Busy && s.form->Button_Auto.enabled; }, 20000))
            << s.form->StaticText_Status1.caption << joined(s.boxes.texts);
        s.shot("rnd-4-copied");
        // The wizard's steps that detection and loading switch lie over nothing here.
        auto* page = qobject_cast<QScrollArea*>(s.window->widget_for("TabSheet1"));
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(page->verticalScrollBar()->isVisible());

        ASSERT_TRUE(s.click("Button_Auto"));
        ASSERT_TRUE(s.pump_until(
            [&] { return !s.form->Operation_Busy && has_row(s, "ListView_FAT_OUT", "OPEL"); },
            60000))
            << s.form->StaticText_Status1.caption << " " << s.form->StaticText_Status2.caption
            << joined(s.boxes.texts);
        s.shot("rnd-5-auto-done");
        EXPECT_TRUE(has_row(s, "ListView_FAT_OUT", "BMW"));

        ASSERT_TRUE(s.click("Button_Verify"));
        ASSERT_TRUE(s.pump_until([&] { return !s.form->Operation_Busy; }, 60000));
        s.pump_until([] { return false; }, 200);
        s.shot("rnd-6-verified");
        EXPECT_EQ(s.form->StaticText_Status1.caption, "Verify OK!");
        EXPECT_EQ(s.text("StaticText_Status1"), "Verify OK!");
        EXPECT_TRUE(s.boxes.unexpected.empty()) << joined(s.boxes.unexpected);
    }
    expect_on_card(card.link(), dir.path(), kBmw);
    expect_on_card(card.link(), dir.path(), kOpel);
}

}  // namespace
}  // namespace kadexa::e2e
