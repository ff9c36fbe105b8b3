// The advice for a port that cannot be used, from facts about its path: which group to join,
// when to name the owner and mode instead, a holder, and paths that are no terminal.
#include <gtest/gtest.h>

#include "core/link/port_advice.h"

namespace kadexa {
namespace {

// Checks the text that port_open_advice() builds from an open error and a set of facts about the
// path. This helper fills in the facts, with the holder left empty unless a case names one. Each
// table row pairs them with pieces that the text must contain and pieces it must not, and one loop
// runs the rows. The function gets its facts as plain values, so no device has to exist and /dev/x
// is just a name.
PortFacts facts(PortKind kind, const char* owner, const char* group, unsigned mode,
                const char* holder = "") {
    return {kind, owner, group, mode, holder};
}

// The error alone does not settle the advice. The usermod line needs a refused permission and a
// group that is worth joining, and a path that is known to be no terminal is reported as such
// under whatever error came with it.
TEST(PortAdviceFromFacts, NamesTheGroupOnlyWhenJoiningItHelps) {
    struct Case {
        OpenError error;
        PortFacts facts;
        std::vector<std::string> expected;  // pieces the text must contain; none: no text
        std::vector<std::string> absent;    // pieces it must not contain
        const char* why;
    };
    // The mode decides along with the group. In 0660 the group digit 6 allows reading and writing,
    // so joining dialout helps. In 0620 the digit 2 allows writing only, so joining tty would not
    // make the port readable, and the owner and mode are named instead.
    const Case cases[] = {
        {OpenError::PermissionDenied,
         facts(PortKind::Terminal, "root", "dialout", 0660),
         {"/dev/x", "sudo usermod -aG dialout $USER"},
         {},
         "the usual serial-port group"},
        {OpenError::PermissionDenied,
         facts(PortKind::Terminal, "root", "uucp", 0660),
         {"sudo usermod -aG uucp $USER"},
         {"dialout"},
         "another distribution's serial-port group"},
        {OpenError::PermissionDenied,
         facts(PortKind::Terminal, "root", "root", 0660),
         {"root:root", "0660"},
         {"usermod"},
         "never advise joining root"},
        {OpenError::PermissionDenied,
         facts(PortKind::Terminal, "alice", "tty", 0620),
         {"alice:tty", "0620"},
         {"usermod"},
         "a pty of another user: its group cannot read"},
        {OpenError::PermissionDenied,
         PortFacts{},
         {"sudo usermod -aG dialout $USER"},
         {},
         "nothing known about the path: the common case"},
        {OpenError::Busy,
         facts(PortKind::Terminal, "root", "dialout", 0660, "minicom (pid 77)"),
         {"in use by minicom (pid 77)"},
         {},
         "a known holder"},
        {OpenError::Busy, PortFacts{}, {"in use by another program"}, {}, "holder unknown"},
        {OpenError::Other,
         facts(PortKind::Regular, "bob", "bob", 0644),
         {"/dev/x", "a regular file, not a terminal"},
         {"usermod"},
         "a regular file"},
        {OpenError::PermissionDenied,
         facts(PortKind::Directory, "bob", "bob", 0755),
         {"a directory, not a terminal"},
         {"usermod"},
         "a directory says so even when also forbidden"},
        {OpenError::None,
         facts(PortKind::Fifo, "bob", "bob", 0644),
         {"a FIFO, not a terminal"},
         {},
         "a FIFO"},
        {OpenError::NotFound, facts(PortKind::Missing, "", "", 0), {}, {}, "missing: quiet"},
        {OpenError::Other,
         facts(PortKind::Terminal, "root", "dialout", 0660),
         {},
         {},
         "other failures are not the user's to fix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string text = port_open_advice("/dev/x", c.error, c.facts);
        // An empty list of expected pieces demands an empty text, so the quiet cases are checked
        // here and not by the loops below, which would have nothing to look for.
        EXPECT_EQ(text.empty(), c.expected.empty()) << text;
        for (const auto& piece : c.expected) EXPECT_NE(text.find(piece), std::string::npos) << text;
        // Guards against advice that is right in part, such as a correct owner and mode followed
        // by a usermod line for root.
        for (const auto& piece : c.absent) EXPECT_EQ(text.find(piece), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace kadexa
