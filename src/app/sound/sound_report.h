#pragma once

// What the host's pacing tells the sound output once a vblank, and how it asks for the last
// second's account.

#include <string>
#include <vector>

namespace qv {

class SoundReport {
public:
    virtual ~SoundReport() = default;
    virtual void noteFrame(bool paced) = 0;
    // Closes the account's second once a second has passed: the machine-readable line (when
    // `line` is given) and the events not yet handed over. False, and nothing written, while
    // the second is still running.
    virtual bool report(double nowMs, std::string* line, std::vector<std::string>* events) = 0;
};

} // namespace qv
