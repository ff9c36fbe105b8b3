// A port that cannot be opened during the scan: a missing one is skipped quietly, a busy or
// forbidden one is explained in Memo1 once, naming the port and the fix.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/link/serial_port.h"
#include "support/form_fixture.h"

namespace kadexa::test {
namespace {

// Every open fails with the error given for its name (NotFound for the others).
class RefusingPort final : public SerialPort {
public:
    std::map<std::string, OpenError> errors;
    int opens = 0;

    OpenResult open(const std::string& name, const LineSettings&) override {
        ++opens;
        const auto it = errors.find(name);
        return {it == errors.end() ? OpenError::NotFound : it->second, "open: refused"};
    }
    void close() override {}
    bool is_open() const override { return false; }
    bool WriteCommData(const std::uint8_t*, std::size_t) override { return false; }
    void set_receiver(Receiver) override {}
};

TEST(PortAdvice, ABusyOrForbiddenPortIsExplainedOnceAndAMissingOneNotAtAll) {
    FormFixture f;
    RefusingPort port;
    port.errors = {{"/dev/ttyKadexaBusy0", OpenError::Busy},
                   {"/dev/ttyKadexaDenied0", OpenError::PermissionDenied}};
    f.comm = &port;
    TForm_MAIN& form = f.make({.Edition = kEditionCustomer});
    form.Timer_download.set_enabled(false);
    form.Only_Named_Ports = true;
    form.Port_Names = "/dev/ttyKadexaBusy0:/dev/ttyKadexaDenied0:/dev/ttyKadexaMissing0";

    for (int scan = 0; scan < 3; ++scan) EXPECT_FALSE(form.Function_Device());
    EXPECT_EQ(port.opens, 9) << "every scan tries every port again";

    const auto lines_naming = [&](const std::string& piece) {
        return std::count_if(form.Memo1.lines.begin(), form.Memo1.lines.end(),
                             [&](const std::string& l) { return l.find(piece) != l.npos; });
    };
    EXPECT_EQ(lines_naming("/dev/ttyKadexaBusy0: it is in use by another program"), 1);
    EXPECT_EQ(lines_naming("/dev/ttyKadexaDenied0: permission denied"), 1);
    EXPECT_EQ(lines_naming("usermod"), 1) << "the fix for the forbidden port";
    EXPECT_EQ(lines_naming("/dev/ttyKadexaMissing0"), 0);
}

}  // namespace
}  // namespace kadexa::test
