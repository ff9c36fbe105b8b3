// The auto-update station's window in its working states against a simulated card and an
// in-memory auto-install service: the plugged-in tool's serial on the login panel, then the
// downloaded set being programmed, caught mid-run; screenshots for people to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <filesystem>
#include <fstream>

#include "core/app/message_ids.h"
#include "core/download/auto_update_requests.h"
#include "core/download/auto_update_state.h"
#include "core/download/order_state.h"
#include "core/files/bn_encode.h"
#include "core/files/sector.h"
#include "device/device_fixture.h"
#include "gui/main_window.h"
#include "gui_fixture.h"
#include "support/bn_builder.h"
#include "support/card_image_builder.h"
#include "support/fake_http.h"

namespace kadexa::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kServer = "http://orders.test";
constexpr const char* kId = "shop1";
constexpr const char* kPassword = "s3cret";
// Has to equal the serial the simulated card reports: it is checked after detection and then names
// the order's folder and its state file.
constexpr const char* kSerial = "00012C5A";  // the simulator's card

void write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::string& path, const std::string& text) {
    write_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A software file holding BMW in two sectors.
std::vector<std::uint8_t> bmw_bn() {
    std::vector<std::uint8_t> image(2 * files::kSectorSize, 0x5A);
    const KDX_FatData e = entry(2, "BMW", 0, 2);
    const auto block = catalogue_block(std::span(&e, 1));
    // The catalogue block goes to the start of the second sector and the rest stays 0x5A. It has
    // to fit in one sector, or the copy would run past the image's end.
    std::copy(block.begin(), block.end(), image.begin() + files::kSectorSize);
    // The generator steps by a fixed amount and wraps at 32 bits, so its values are the same in
    // each run: 0, 2654435761, 1013904226 and so on.
    return files::encode_bn(image, {0, 0, 0, 0, 1, 2, 3, 4},
                            [n = 0u]() mutable { return n++ * 2654435761u; })
        .value();
}

void save_screenshot(QWidget& window, const char* name) {
    const QString dir = QStringLiteral(KADEXA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QPixmap shot = window.grab();
    // A failed ASSERT leaves only this function, which has to return void for it, and the calling
    // test runs on.
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/") + QString::fromUtf8(name)));
}

class StationWindow : public ::testing::Test {
protected:
    DeviceFixture dev;
    FakeHttp http;
    TForm_MAIN* form = nullptr;
    std::unique_ptr<gui::KadexaWindow> window;

    // Edition 4 with a generation-III card plugged in, the downloader installed, shown as the
    // program shows it.
    void SetUp() override {
        load_card_image(dev.card("COM1", 3).cartridge().flash(),
                        CardImageBuilder(1024).entry(fat_entry(2, "OBDII", 0, 2)).build());
        dev.http = &http;
        form = &dev.window("COM1", {.Edition = kEditionAutoUpdate});
        form->orders().Order_Server = kServer;
        http.texts[autoupdate::login_request(kServer, {kId, kPassword})] =
            std::string(autoupdate::kAccountValid);
        write_text(vantrel() + "vantrel.ini", "[Vantrel]\r\nwork directory=" + work() + "\r\n");
        window = std::make_unique<gui::KadexaWindow>(*form);
        window->open();
        form->FormShow();
        settle();
    }
    void TearDown() override { window.reset(); }

    std::string vantrel() const { return dev.data.path() + "vantrel/"; }
    std::string work() const { return dev.data.path() + "dl"; }
    void settle() { settle_window(*window); }
    template <class W>
    W* widget(const char* control) {
        return window_widget<W>(*window, control);
    }
    // A child of a panel's widget by name: the panel's own view of a control shown twice.
    template <class W>
    W* on_panel(const char* panel, const char* control) {
        // widget_for gives one widget for a name, so a control shown on two panels is found by
        // searching below the wanted panel. An unknown panel gives null.
        QWidget* p = window->widget_for(panel);
        return p ? p->findChild<W*>(QString::fromUtf8(control)) : nullptr;
    }
    void type(const char* control, const char* text) {
        auto* edit = widget<QLineEdit>(control);
        ASSERT_NE(edit, nullptr) << control;
        edit->setText(QString::fromUtf8(text));
        // setText does not emit textEdited, which Qt keeps for the user's own typing, so it is
        // sent by hand.
        emit edit->textEdited(edit->text());
    }
};

TEST_F(StationWindow, ADetectedToolIsShownOnTheLoginAndADownloadedSetIsProgrammed) {
    dev.loop.pump(1000);  // detection, then the driver's first pass
    dev.loop.pump(100);
    settle();
    ASSERT_TRUE(form->Device_Connected);
    ASSERT_EQ(form->Device_SN_Hex, kSerial);
    QWidget* login = window->widget_for("Panel3");
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isVisible());
    EXPECT_FALSE(window->widget_for("Panel2")->isVisible()) << "one screen at a time";
    auto* serial = widget<QLabel>("Label13");
    ASSERT_NE(serial, nullptr);
    EXPECT_TRUE(serial->isVisible());
    EXPECT_NE(serial->text().toStdString().find(form->StaticText_ID.caption), std::string::npos);
    EXPECT_NE(form->StaticText_ID.caption, "");
    EXPECT_EQ(widget<QLineEdit>("MaskEdit1")->echoMode(), QLineEdit::Password);
    EXPECT_GE(window->width(), 500);
    // The screen fills the window, within the page control's frame and its tabs (the station
    // tab is beside it).
    const auto* tabs = qobject_cast<QTabWidget*>(window->widget_for("PageControl_KDX"));
    ASSERT_NE(tabs, nullptr);
    const int tab_bar = tabs->tabBar()->isVisible() ? tabs->tabBar()->height() : 0;
    EXPECT_GE(login->width(), window->centralWidget()->width() - 20);
    EXPECT_GE(login->height(), window->centralWidget()->height() - 20 - tab_bar);
    save_screenshot(*window, "edition4_detected.png");

    // The serial's order was downloaded: logging in programs it.
    const std::string folder = work() + "/OrderNumber_77/KDX[" + kSerial + "]";
    write_file(folder + "/BMW.bn", bmw_bn());
    const std::string state = vantrel() + "info/KDX3_" + kSerial;
    write_text(state, "002\r\n77\r\n" + folder + "\r\n0\r\n");
    dev.dialogs.answers.assign(4, BoxAnswer::Yes);  // remove the installed software

    // Caught once the verify is under way, as a person would see the window then.
    int verify_shown = -1;
    std::string status_shown;
    dev.loop.set_external_events(
        [&] {
            const ProgressBar& bar = form->ProgressBar5;
            if (verify_shown >= 0 || !form->Panel5.visible || bar.position <= bar.min ||
                bar.position >= bar.max)
                return;
            settle();
            auto* shown = on_panel<QProgressBar>("Panel5", "ProgressBar5");
            verify_shown = shown ? shown->value() : -1;
            if (auto* status = on_panel<QLabel>("Panel5", "Label10"))
                status_shown = status->text().toStdString();
            save_screenshot(*window, "edition4_programming.png");
        },
        10);
    type("Edit1", kId);
    type("MaskEdit1", kPassword);
    auto* enter = widget<QPushButton>("Button5");
    ASSERT_NE(enter, nullptr);
    enter->click();
    EXPECT_EQ(form->auto_update().AutoUpdate_User_ID, kId);
    EXPECT_EQ(form->auto_update().AutoUpdate_User_Pswd, kPassword);
    dev.loop.pump(100);
    dev.loop.set_external_events(nullptr, 0);
    settle();

    EXPECT_GT(verify_shown, form->ProgressBar5.min) << "the verify bar moved on screen";
    EXPECT_EQ(status_shown, form->Msg_B(55));
    EXPECT_TRUE(window->widget_for("Panel5")->isVisible());
    auto* status = on_panel<QLabel>("Panel5", "Label10");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text().toStdString(), form->Message_Cache[msg::kProgramOk]);
    auto* programmed = on_panel<QProgressBar>("Panel5", "ProgressBar6");
    ASSERT_NE(programmed, nullptr);
    EXPECT_EQ(programmed->value(), programmed->maximum());
    std::ifstream in(state);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 3), "000") << "programmed, the state is idle again";
}

}  // namespace
}  // namespace kadexa::test
