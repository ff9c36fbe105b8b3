// State of the station tab: the files chosen for it, the ports found with what each last
// reported, and the run under way with the inbox its ports' copies arrive through.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/app/thread_inbox.h"
#include "core/station/station_run.h"

namespace kadexa {

struct StationTabState {
    StationTabState();
    ~StationTabState();
    StationTabState(const StationTabState&) = delete;
    StationTabState& operator=(const StationTabState&) = delete;

    std::vector<std::string> Station_Files;
    std::vector<station::PortStatus> Station_Ports;  // one per row of ListView_Station
    std::vector<std::size_t> Station_Run_Rows;       // the row of each port of the run
    // Declared before the run, so that the run's threads are joined before it goes.
    std::unique_ptr<ThreadInbox> Station_Inbox;
    std::unique_ptr<station::StationRun> Station_Run;
};

}  // namespace kadexa
