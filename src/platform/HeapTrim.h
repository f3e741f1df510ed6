#pragma once

// Memory that the program has freed goes back to the system.
//
// Every page, view and window that goes frees what it took, but the C
// library's allocator keeps freed memory in its heaps for the next request
// rather than giving it back. The engine's threads each allocate in heaps of
// their own, and what a burst of alarm pop-ups freed there stayed with the
// program: tens of megabytes that no later request reused. After windows
// close, the heaps are trimmed once the burst is over.
namespace HeapTrim {

// Gives the free pages of every heap back to the system, now.
void Now();
// Closing windows come in bursts (a wave of alarms): one trim, delayMs after
// the first window of a burst has gone, covers the burst. Nothing happens
// when a trim is due already.
void Soon(int delayMs);
// A trim is waiting for its time.
bool IsDue();
// Trims done so far.
int Count();

} // namespace HeapTrim
