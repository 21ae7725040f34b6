#pragma once

// The debug port's screenshots as the debug host reaches them, and which picture a
// screenshot takes.

#include <string>

namespace qv {

// The game's picture, or the whole window as the host composed it.
enum class ShotPicture { game, window };

// The debug port's screenshots (HostShots).
class Screenshots {
public:
    virtual ~Screenshots() = default;
    virtual bool shotCommand(const std::string& arguments, std::string& answer) = 0;
};

} // namespace qv
