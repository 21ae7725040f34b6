#pragma once
// Running a worker below the threads that draw and play: background work (making
// pipelines ahead of need) yields the processor to them.

namespace qv::plat {

// Lowers the calling thread's scheduling priority one step below normal; false when the
// system would not (the thread then runs at normal priority, which is harmless).
bool lowerThreadPriority();

} // namespace qv::plat
