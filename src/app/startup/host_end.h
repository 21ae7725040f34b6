#pragma once

// The host setup's end (HostSetup::end) with the host's own frame clock and input, then the
// pictures' thread stopped and every renderer destroyed with its device.

namespace qv {

struct HostObjects;

void endHostSetup(HostObjects& host);

} // namespace qv
