#pragma once

// The debug port's `shot`: the same screenshot as F2's, to the path the client names.

#include <functional>
#include <string>
#include <utility>

#include "app/pictures/screenshots.h"

namespace qv {

// Takes the screenshot to the path; the text says what was written or why not.
using ShotTaker = std::function<bool(const std::string& path, std::string& text, ShotPicture picture)>;

class HostShots : public Screenshots {
public:
    explicit HostShots(ShotTaker take) : take_(std::move(take)) {}

    // "[window] PATH": the picture on screen, or with "window" the whole window as the host
    // composed it, to PATH; the answer says what was written.
    bool shotCommand(const std::string& arguments, std::string& answer) override;

private:
    ShotTaker take_;
};

} // namespace qv
