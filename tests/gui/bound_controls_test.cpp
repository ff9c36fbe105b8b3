// No control with a handler goes unbound: the core's handlers are found by their naming rule
// (the control's name and the event: Button2Click, ListView_FAT_OUTSelectItem), independently of
// the rows that bind them, and every visible, enabled button, check box, list and tree of every
// panel, in each edition and language, must reach each of them from the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QHeaderView>
#include <QTabWidget>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/window/controls_list.h"
#include "gui/control_actions.h"
#include "gui_fixture.h"

namespace kadexa::test {
namespace {

using gui::CellHandler;
using gui::Handler;
using gui::KeyHandler;

template <class H>
struct Named {
    H handler;
    const char* name;
};

struct CoreHandlers {
    std::vector<Named<Handler>> plain;
    std::vector<Named<KeyHandler>> keys;
    std::vector<Named<CellHandler>> cells;
    void add(Handler h, const char* name) { plain.push_back({h, name}); }
    void add(KeyHandler h, const char* name) { keys.push_back({h, name}); }
    void add(CellHandler h, const char* name) { cells.push_back({h, name}); }
    bool empty() const { return plain.empty() && keys.empty() && cells.empty(); }
};

// The members of TForm_MAIN named for a control and one of its events.
#define KADEXA_PROBE_EVENT(name, event) \
    if constexpr (requires { &T::name##event; }) h.add(&T::name##event, #name #event);
#define KADEXA_PROBE(type, name, kind, parent, ...)    \
    {#name, []<class T = TForm_MAIN>(){CoreHandlers h; \
    KADEXA_PROBE_EVENT(name, Click)                    \
    KADEXA_PROBE_EVENT(name, DblClick)                 \
    KADEXA_PROBE_EVENT(name, Change)                   \
    KADEXA_PROBE_EVENT(name, SelectItem)               \
    KADEXA_PROBE_EVENT(name, Enter)                    \
    KADEXA_PROBE_EVENT(name, KeyDown)                  \
    KADEXA_PROBE_EVENT(name, KeyPress)                 \
    KADEXA_PROBE_EVENT(name, MouseMove)                \
    return h;                                          \
    }                                                  \
    ()                                                 \
    }                                                  \
    ,

const std::map<std::string, CoreHandlers>& core_handlers() {
    static const std::map<std::string, CoreHandlers> all = {KADEXA_CONTROLS(KADEXA_PROBE)};
    return all;
}
#undef KADEXA_PROBE
#undef KADEXA_PROBE_EVENT

// The core handlers of a control that no action of the window runs; empty when all are bound.
std::vector<std::string> unbound(const std::string& control) {
    std::vector<std::string> missing;
    const auto found = core_handlers().find(control);
    if (found == core_handlers().end()) return missing;
    const auto check = [&](auto actions, const auto& handlers) {
        for (const auto& h : handlers)
            if (std::ranges::none_of(actions, [&](const auto& a) {
                    return a.control == control && a.handler == h.handler;
                }))
                missing.push_back(h.name);
    };
    check(gui::control_actions(), found->second.plain);
    check(gui::key_actions(), found->second.keys);
    check(gui::cell_actions(), found->second.cells);
    return missing;
}

TEST(BoundControls, EveryHandlerOfTheCoreIsNamedInItsControlsRow) {
    for (const auto& [control, handlers] : core_handlers()) {
        SCOPED_TRACE(control);
        EXPECT_EQ(unbound(control), std::vector<std::string>{});
    }
    // The rule finds what the window must bind, among them the load buttons.
    for (const char* control : {"Button2", "Button_LoadFile", "Button_Cus_LoadFile",
                                "Button_ReInitialize", "Button_detect_device"}) {
        SCOPED_TRACE(control);
        EXPECT_FALSE(core_handlers().at(control).empty());
    }
}

// Shows every panel and tab and enables every control, so that the buttons, lists and trees of
// panels shown later in a flow (the step panels, the result panels) are seen too. What an edition
// hides for good stays hidden.
void show_every_panel(TForm_MAIN& form) {
    form.for_each_control([](const char*, ControlKind kind, const char*, Control& c) {
        c.enabled = true;
        switch (kind) {
            case ControlKind::TabSheet:
                static_cast<TabSheet&>(c).tab_visible = true;
                [[fallthrough]];
            case ControlKind::Panel:
            case ControlKind::GroupBox:
            case ControlKind::PageControl:
                c.visible = true;
                break;
            default:
                break;
        }
    });
}

bool is_walked(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) ||
           (qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QHeaderView*>(w));
}

// Visits the visible, enabled buttons, check boxes, lists and trees of every tab in turn and
// returns the controls that show one with a handler the window does not run.
std::set<std::string> walk(GuiFixture& g, std::set<std::string>& seen) {
    std::set<std::string> faults;
    auto* tabs = g.widget<QTabWidget>("PageControl_KDX");
    const int pages = tabs ? tabs->count() : 1;
    for (int page = 0; page < pages; ++page) {
        if (tabs) tabs->setCurrentIndex(page);
        g.settle();
        for (QWidget* w : g.window->findChildren<QWidget*>()) {
            const std::string name = w->objectName().toStdString();
            if (!is_walked(w) || !w->isVisible() || !w->isEnabled()) continue;
            if (!core_handlers().contains(name)) continue;  // a part of a Qt widget
            seen.insert(name);
            if (!unbound(name).empty()) faults.insert(name);
            // A button that does nothing when clicked is a fault whatever its name says.
            if (qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QCheckBox*>(w) &&
                !gui::find_action(name, gui::UserEvent::Click))
                faults.insert(name);
        }
    }
    return faults;
}

TEST(BoundControls, EveryVisibleButtonListAndTreeOfEachEditionAndLanguageActs) {
    std::set<std::string> seen;
    for (std::uint8_t edition = kEditionDebug; edition <= kEditionAutoUpdate; ++edition) {
        for (std::uint8_t language = kEnglish; language <= kJapanese; ++language) {
            SCOPED_TRACE(testing::Message()
                         << "edition " << int(edition) << ", language " << int(language));
            GuiFixture g;
            g.open({.Edition = edition, .Language = language});
            EXPECT_EQ(walk(g, seen), std::set<std::string>{}) << "as the window opens";
            show_every_panel(*g.form);
            EXPECT_EQ(walk(g, seen), std::set<std::string>{}) << "with every panel shown";
        }
    }
    for (const char* control :
         {"Button2", "Button_LoadFile", "Button_CUST_LoadFile", "Button_ReInitialize",
          "Button_detect_device", "ListView_FAT_OUT", "TreeView_FAT_IN", "CheckBox1"}) {
        SCOPED_TRACE(control);
        EXPECT_TRUE(seen.contains(control)) << "the walk never met it";
    }
}

}  // namespace
}  // namespace kadexa::test
