// The edition-3 window end to end: the Qt window on the offscreen platform over a pty to a
// kadexa-sim generation VI scan tool, a data set installed by its software button, and the
// card's files read back afterwards by kadexa-cli from the simulator's image.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <set>

#include "e2e/device_e2e.h"
#include "e2e/software_files.h"
#include "gui/main_window.h"
#include "support/bn2_builder.h"
#include "support/gen6_card.h"

namespace kadexa::e2e {
namespace {

constexpr std::uint32_t kUnits = 2048;
constexpr int kQtSliceMs = 10;

std::vector<std::uint8_t> pattern(std::size_t size, unsigned step) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * step + 1);
    return bytes;
}

std::string label_text(const gui::KadexaWindow& window, const char* control) {
    const auto* label = dynamic_cast<const QLabel*>(window.widget_for(control));
    return label == nullptr ? std::string("(no label ") + control + ")"
                            : label->text().toStdString();
}

TEST(BmwWindow, ASoftwareButtonInstallsTheDataSetOnTheToolAndSaysSo) {
    test::TempDir dir;
    const std::string image = dir.path() + "tool.img";
    ASSERT_TRUE(test::write_gen6_image(image, test::formatted_gen6_tables(kUnits)));
    SimCard card({"--gen", "6", "--units", std::to_string(kUnits), "--image", image});
    ASSERT_TRUE(card.ready()) << card.process().err();

    // Five and a half units and a few bytes: enough for the time left to reach a second.
    const std::vector<std::uint8_t> body = pattern(5 * 65536 + 32768, 7);
    const std::vector<std::uint8_t> engine = {1, 2, 3};
    RealWindow w(card.link(), {.Edition = 3});
    TForm_MAIN& form = *w.form;
    write_file(form.Program_Dir + "E60.BN2",
               test::make_bn2(
                   {{.path = "E60\\Body", .data = body}, {.path = "E60\\Engine", .data = engine}}));

    // The program's life as its entry runs it: the loop drives Qt, the window follows it.
    gui::KadexaWindow window(form);
    struct Unhook {
        EventLoop& loop;
        ~Unhook() { loop.set_external_events(nullptr, 0); }
    } unhook{w.loop};
    std::set<std::string> time_left_shown;
    w.loop.set_external_events(
        [&] {
            window.refresh();
            QCoreApplication::processEvents();
            const std::string t = label_text(window, "Label_show_program_time");
            if (!t.empty()) time_left_shown.insert(t);
        },
        kQtSliceMs);
    window.open();
    form.FormShow();
    ASSERT_TRUE(w.pump_until([&] { return form.Detect_Done && form.Device_Connected; }, 20000))
        << form.StaticText_Status2.caption;
    EXPECT_EQ(label_text(window, "BMWP_note1"), "Device exist");

    auto* e60 = dynamic_cast<QAbstractButton*>(window.widget_for("Button9"));
    ASSERT_NE(e60, nullptr);
    ASSERT_TRUE(e60->isEnabled()) << "a generation-VI tool enables the software buttons";
    EXPECT_EQ(e60->text().toStdString(), "E60");
    // Clicked from the event loop, as a person's click arrives.
    QTimer::singleShot(0, e60, &QAbstractButton::click);
    const std::string complete = "Software update is complete";
    ASSERT_TRUE(w.pump_until(
        [&] { return !form.Operation_Busy && label_text(window, "BMWP_note2") == complete; },
        60000))
        << label_text(window, "BMWP_note2") << " | " << form.StaticText_Status2.caption;
    EXPECT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.texts().front();
    EXPECT_EQ(time_left_shown, std::set<std::string>{"Complete in 1minutes"})
        << "the time left while the first units were written";
    EXPECT_TRUE(label_text(window, "Label_show_program_time").empty());
    const auto* bar = dynamic_cast<const QProgressBar*>(window.widget_for("ProgressBar_BMW_DATA"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), bar->maximum());

    window.close();
    ASSERT_TRUE(w.pump_until([&] { return window.closed(); }, 5000));
    form.FormClose();
    w.port.close();

    // From outside: every file of the set, whole units on the card, erased flash after.
    for (const auto& [name, data] : {std::pair{"Body", body}, std::pair{"Engine", engine}}) {
        SCOPED_TRACE(name);
        const std::string back = dir.path() + name + ".back";
        const CliResult r = run_cli(
            {"read", std::string("E60\\") + name, back, "--edition", "1", "--port", card.link()},
            {}, 60000);
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        std::vector<std::uint8_t> want = data;
        want.resize((data.size() + 65535) / 65536 * 65536, 0xFF);
        EXPECT_TRUE(read_file(back) == want) << "the card's file differs from the set's";
    }
}

}  // namespace
}  // namespace kadexa::e2e
