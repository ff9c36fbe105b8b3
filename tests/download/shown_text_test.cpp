// Server text made fit for a message or a terminal: controls escaped, once and only once.
#include "core/download/shown_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kadexa::order {
namespace {

struct Case {
    std::string_view why, text, shown, controls;
};
constexpr Case kCases[] = {
    {"a screen clear", "\x1b[2J", "\\x1B[2J", "\\x1B[2J"},
    {"a bare line start", "ok\rgone", "ok\\rgone", "ok\\rgone"},
    {"lines and tabs", "a\n\tb", "a\\n\\tb", "a\n\tb"},
    {"text escaped once stays as it is", "\\x1B[2J", "\\\\x1B[2J", "\\x1B[2J"},
    {"a C1 control and a stray byte",
     "\xc2\x9b"
     "2J\xff",
     "\\u009B2J\\xFF", "\\u009B2J\\xFF"},
    {"UTF-8 kept", "\xe5\x8f\xb0", "\xe5\x8f\xb0", "\xe5\x8f\xb0"},
};

TEST(ShownText, EscapesControlsForAMessageOrAGridLine) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(shown_text(c.text), c.shown);
        EXPECT_EQ(shown_controls(c.text), c.controls);
        EXPECT_EQ(shown_controls(shown_text(c.text)), shown_text(c.text)) << "escaped once";
    }
    EXPECT_EQ(shown_text(std::string(100, 'a')), std::string(80, 'a') + "...");
    EXPECT_EQ(shown_controls(std::string(100, 'a')), std::string(100, 'a')) << "nothing cut";
}

}  // namespace
}  // namespace kadexa::order
