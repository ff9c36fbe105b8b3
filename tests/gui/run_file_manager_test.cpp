// The program's life: FormShow once the window is up, the loop running until the window
// closes, FormClose after that.
#include "gui/run_file_manager.h"

#include <gtest/gtest.h>

#include "gui/main_window.h"
#include "support/form_fixture.h"

namespace kadexa::test {
namespace {

TEST(RunFileManager, ClosingTheWindowEndsTheProgramThroughFormClose) {
    FormFixture core;
    TForm_MAIN& form = core.make({.Edition = 2});
    gui::KadexaWindow window(form);
    bool shown_before_close = false;
    // Detection is armed by FormShow; the window is closed a little later, as a person would.
    core.loop.post([&] {
        core.loop.post([&] {
            shown_before_close = window.isVisible() && form.Timer1.enabled() && !form.Closing;
            window.close();
        });
    });
    EXPECT_EQ(gui::run_file_manager(form, core.loop, window), 0);
    EXPECT_TRUE(shown_before_close);
    EXPECT_TRUE(form.Closing);
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_FALSE(form.Timer_download.enabled());
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace kadexa::test
