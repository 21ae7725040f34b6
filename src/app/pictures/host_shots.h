#pragma once

// The debug port's `shot`: the same screenshot as F2's, to the path the client names.

#include "app/startup/host_seams.h"

namespace qv {

class HostSetup;

class HostShots : public Screenshots {
public:
    explicit HostShots(HostSetup& setup) : setup_(setup) {}

    // "[window] PATH": the picture on screen, or with "window" the whole window as the host
    // composed it, to PATH; the answer says what was written.
    bool shotCommand(const std::string& arguments, std::string& answer) override;

private:
    HostSetup& setup_;
};

} // namespace qv
