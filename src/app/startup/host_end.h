#pragma once

// The host setup's end (HostSetup::end) with the host's own frame clock and input.

namespace qv {

struct HostObjects;

void endHostSetup(HostObjects& host);

} // namespace qv
