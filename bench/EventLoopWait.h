#pragma once

#include <functional>

// The benchmarks' pause and wait: both keep the event loop running, so the
// programs measured go on working meanwhile. (QTest's waits sleep between
// turns of the loop and would be measured with the programs.)
void Pause(int nMs);
// Runs the event loop until pred holds, checking every millisecond, or until
// nTimeoutMs have passed; whether it holds.
bool WaitUntil(const std::function<bool()>& pred, int nTimeoutMs);
