#pragma once

// Start-up's pictures' thread: the host pictures made over the host setup's renderer set and
// joined to the vblank's pacing, the recalls of the host setup and the `threads` command.

namespace qv {

struct HostObjects;

// Once the display pacer is attached.
void attachPictures(HostObjects& host);

} // namespace qv
