#pragma once
// How many threads Mesa's software Vulkan driver (lavapipe) rasterises with. Left to itself
// it starts one a core, and every one of them takes part in each pass of a picture, the pass
// ending only once the last of them is done with it: on a machine whose cores other work
// shares, a pass then waits for whichever thread the system has set aside, and the threads
// take the cores the game's own thread needs to keep its clock. A quarter of the cores (two
// at the least) draws a picture of the console and modern modes faster there, on less of the
// CPU. The advanced mode's picture is many times larger and its passes' pixel work
// outweighs that wait: it rasterises on half the cores (two at the least), which still leaves
// the game's thread its core. The count is asked of the driver through its environment
// (LP_NUM_THREADS), which it reads as its first instance is made; a count the environment
// already names is kept as it is.

#include <cstdint>
#include <string>

namespace qv::plat::gfx {

// The rasterising threads for a machine of `cores` that starts in the advanced mode or in
// another; 0 leaves the count to the driver, as on a machine of two cores or fewer.
uint32_t softwareRasterThreads(uint32_t cores, bool advancedMode);

// What the program named of the count as the run started: the count (0 where it named none:
// the environment held one already, or the machine has two cores or fewer) and the mode it
// named it for. A record made otherwise says the program named none.
struct SoftwareRasterThreads {
    uint32_t named = 0;
    bool advancedMode = false;
};

// Names the count above in the environment when it names none, and says what it named. The
// environment is not safe to change beside threads that read it, so the program does this
// once its settings name the mode it starts in, before it starts a thread or a device.
SoftwareRasterThreads nameSoftwareRasterThreads(bool advancedMode);

// Which count lavapipe takes and why, for the log and the renderers' reports: the program's
// own, for the mode it named it for, or else the environment's.
std::string softwareRasterThreadsText(const SoftwareRasterThreads& named);

} // namespace qv::plat::gfx
