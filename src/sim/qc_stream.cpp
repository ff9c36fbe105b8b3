/*
 * Lays out a whole self-test step in advance as a list of timed answers, in rising time order,
 * from the plan alone. A failing group cuts the list short with the failure byte.
 */
#include "sim/qc_stream.h"

#include <span>

#include "core/link/protocol_constants.h"

namespace kadexa::sim {

namespace p = protocol;

std::vector<TimedAnswer> qc_stream(const QcPlan& plan) {
    static const std::uint8_t blank[] = {p::kAnswerBusy1, p::kAnswerBusy1, p::kAnswerBusy2};
    static const std::uint8_t loop[] = {p::kAnswerBusy1, p::kAnswerBusy2};
    const std::span<const std::uint8_t> marks =
        plan.step == 0 ? std::span<const std::uint8_t>(blank) : std::span<const std::uint8_t>(loop);
    std::vector<TimedAnswer> answers;
    answers.reserve(plan.groups * marks.size() + 1);
    // Example: start 0, erase_time 500 and mark_interval 10 put the first mark at 510, the second
    // at 520.
    Micros at = plan.start + plan.erase_time;
    for (std::uint32_t group = 0; group < plan.groups; ++group) {
        for (std::size_t m = 0; m < marks.size(); ++m) {
            at += plan.mark_interval;
            answers.push_back({at, Bytes{marks[m]}});
            // A fail_group at or beyond groups never matches, so the step then ends as a success.
            const bool fails = plan.fail_group && *plan.fail_group == group &&
                               (plan.fail_in_write ? m == 0 : marks[m] == p::kAnswerBusy2);
            if (fails) {
                answers.push_back({at + plan.mark_interval, Bytes{p::kAnswerQcFail}});
                return answers;
            }
        }
    }
    answers.push_back({at + plan.mark_interval, Bytes{p::kAnswerDone, plan.sequence}});
    return answers;
}

}  // namespace kadexa::sim
