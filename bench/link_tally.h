// What a link benchmark on a PtyWindow adds up over its iterations: the measured time, the
// link's floor and a bare replay of the same exchanges, and the counters that compare them.
// Example: auto t = start_iteration(w, tally); run(); add_iteration(state, w, tally, since(t));
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bare_replay.h"
#include "link_floor.h"
#include "pty_window.h"

namespace kadexa::bench {

struct LinkTally {
    double measured_s = 0, bare_s = 0;
    LinkFloor floor;
    std::vector<Exchange> script;  // the exchanges of the current iteration
};

// The port's counters cleared and its exchanges recorded from here; when the iteration starts.
inline std::chrono::steady_clock::time_point start_iteration(PtyWindow& w, LinkTally& tally) {
    w.port().reset();
    tally.script.clear();
    w.port().script = &tally.script;
    return std::chrono::steady_clock::now();
}

inline double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// An iteration of measured_s seconds added with its floor and its bare replay; false, with
// the benchmark skipped, when an answer of the replay did not come.
inline bool add_iteration(benchmark::State& state, PtyWindow& w, LinkTally& tally,
                          double measured_s) {
    state.SetIterationTime(measured_s);
    tally.measured_s += measured_s;
    tally.floor += link_floor(w.port(), w.config());
    w.port().script = nullptr;
    const double bare = bare_replay(w.fd(), tally.script);
    if (bare < 0) {
        state.SkipWithError("bare replay: an answer did not come");
        return false;
    }
    tally.bare_s += bare;
    return true;
}

// The counters of every link benchmark, and the bare replay's time and ratio beside them.
inline void report_tally(benchmark::State& state, const LinkTally& tally,
                         const CountingPort& port) {
    report(state, tally.measured_s, tally.floor, port);
    state.counters["bare_s"] = tally.bare_s;
    state.counters["ratio_to_bare_replay"] = tally.bare_s > 0 ? tally.measured_s / tally.bare_s : 0;
}

}  // namespace kadexa::bench
