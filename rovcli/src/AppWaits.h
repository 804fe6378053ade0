// The wait loop of a run: one period is five seconds (one dot on the
// console; four periods without the requested media end the run), and the
// session's end is looked at before each step of it. A test build
// (ROVCLI_WAIT_STEP_MS) looks more often; the period stays five seconds.
#pragma once

#ifndef ROVCLI_WAIT_STEP_MS
#define ROVCLI_WAIT_STEP_MS 1000
#endif

namespace rov {

constexpr unsigned kWaitPeriodMs = 5000;
constexpr unsigned kWaitStepMs = ROVCLI_WAIT_STEP_MS;
static_assert(kWaitStepMs > 0 && kWaitPeriodMs % kWaitStepMs == 0, "a period is whole steps");

}  // namespace rov
