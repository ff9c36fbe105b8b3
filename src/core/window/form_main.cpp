// Making and releasing the main window: ports bound, timers attached, FormCreate run.
#include <stdexcept>

#include "core/app/message_ids.h"
#include "core/bmw/bmw_state.h"
#include "core/commands/journal_observer.h"
#include "core/device/detect_state.h"
#include "core/device/gen6_source_state.h"
#include "core/download/auto_update_state.h"
#include "core/download/download_list_state.h"
#include "core/download/order_state.h"
#include "core/factory/read_back.h"
#include "core/fs6/fs6_install_state.h"
#include "core/link/link.h"
#include "core/link/traffic_log.h"
#include "core/ui/print_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Builds the window on the ports of a Platform and takes it down again. The constructor makes the
// owner states first, checks the platform, binds the ports and makes the link, then fills in
// folders, clients, timers and hooks before FormCreate runs. The link and the timers call back
// through lambdas that refer to the window itself, so they depend on it staying alive at the same
// address. The destructor ends the download thread before it empties that thread's inbox.
Platform checked(Platform p) {
    // These three become references in the window and so cannot be null. The other ports may be
    // missing, and a null comm just means that nothing can be detected.
    if (!p.clock || !p.loop || !p.dialogs)
        throw std::invalid_argument("TForm_MAIN needs a clock, an event loop and dialogs");
    return p;
}

// The link reports on the window's controls and asks it for the generation and retries.
link::Events window_events(TForm_MAIN& f) {
    // The link is made before the controls declared after it, such as Memo1, so these callbacks
    // must not run until the window's members exist. Generation, retries and log switches are read
    // at each call, so a change takes effect without making a new link.
    return {
        .fault =
            [&f](std::string_view code, std::string_view why) {
                // The reason is logged ahead of the fault code line, and an empty one adds no
                // line.
                if (!why.empty()) f.Memo1.add(std::string(why));
                f.Report_Fault(code);
            },
        .busy_step =
            [&f](const std::string& marks) {
                f.StaticText_Status2.caption = f.Message_Cache[msg::kPleaseWait] + marks;
            },
        .log_wanted = [&f] { return f.Traffic_Log_Wanted(); },
        .log = [&f](const std::string& line) { f.Memo2_Lines_Add(traffic::kTag, line); },
        .note = [&f](const std::string& line) { f.Memo1.add(line); },
        .framed = [&f] { return is_framed(f.Device_Generation); },
        .retries = [&f] { return f.Retry_Count; },
    };
}

}  // namespace

// Members are initialized in the order the class declares them, whatever the order of this list.
// The clock must stay declared before loop and dialogs, because its initializer runs the check
// that throws before those two pointers are dereferenced. Likewise link_ needs Comm1 and loop, and
// Bulk_Stream refers to a buffer inside the link.
TForm_MAIN::TForm_MAIN(BuildSettings build, Platform platform)
    : bmw_(std::make_unique<BmwState>()),
      print_tab_(std::make_unique<PrintTabState>()),
      orders_(std::make_unique<OrderState>()),
      auto_update_(std::make_unique<AutoUpdateState>()),
      download_list_(std::make_unique<DownloadListState>()),
      read_back_(std::make_unique<ReadBackState>()),
      fs6_install_(std::make_unique<Fs6InstallState>()),
      gen6_source_(std::make_unique<Gen6SourceState>()),
      detection_(std::make_unique<DeviceDetectState>()),
      Edition(build.Edition),
      Language(build.Language),
      Retry_Count(retry_count_for(build.Edition)),
      clock(*checked(platform).clock),
      loop(*platform.loop),
      dialogs(*platform.dialogs),
      Comm1(platform.comm),
      Screen(platform.screen),
      link_(std::make_unique<link::Link>(Comm1, loop, window_events(*this))),
      Bulk_Stream(link_->bulk()) {
    Program_Dir = platform.program_dir;
    Config_Dir = platform.config_dir;
    Shared_Dir = platform.shared_dir;
    Environment = platform.env;
    Priority_Setter = platform.set_priority;
    orders().IdHTTP1 = platform.http;
    orders().Make_Http = platform.make_http;
    download_list().Download_Inbox = std::make_unique<ThreadInbox>(loop);
    Timer1.attach(loop, [this] { Timer1Timer(); });
    Timer2.attach(loop, [this] { Timer2Timer(); });
    Timer_download.attach(loop, [this] { Timer_downloadTimer(); });
    Timer_download_check.attach(loop, [this] { Timer_download_checkTimer(); });
    Device_Attach(platform);
    // Every commit to the card keeps its power-loss record in the data folder.
    Commit_Observer = std::make_shared<commands::JournalObserver>(*this);
    Unit_Written = [this](std::uint32_t unit, std::span<const std::uint8_t> block) {
        factory::record_unit_written(*this, unit, block);
    };
    // Comes after the folders, clients, timers and hooks are set, so that code reached from
    // FormCreate finds them ready.
    FormCreate();
    Form_Wait.FormCreate(Msg_A(msg::kPleaseWait), Language);
}

TForm_MAIN::~TForm_MAIN() {
    // A running download is cancelled and waited for; what it handed over still runs, so that
    // a finished file's record mark is not lost.
    download_list().Download_Thread.reset();
    // The thread has ended by now and can post nothing more, so this one pass takes all it left.
    // Draining first could miss a late post.
    download_list().Download_Inbox->drain();
}

}  // namespace kadexa
