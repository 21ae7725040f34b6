#pragma once
// The host's settle on Direct3D 12: asked, the world's history then restarted at the next
// world frame, and running until the next present, with the presents since the restart.

#include <cstdint>
#include <string>

namespace qv {

class UpscalerSettle {
public:
    // The host asks for a settle.
    void ask()
    {
        asked_ = true;
        running_ = true;
    }
    bool asked() const { return asked_; }
    bool running() const { return running_; }
    // The world's history was restarted for it.
    void restarted()
    {
        asked_ = false;
        frames_ = 0;
    }
    // A present: no upscaler runs here, so the history is whole again.
    void presented()
    {
        running_ = false;
        frames_ = 0;
    }
    // The busy query's text while the settle runs, against the frames the history wants.
    std::string fillingText(uint64_t wanted) const
    {
        return "the upscaler's history is filling: " + std::to_string(frames_) + " of " + std::to_string(wanted) +
               " frames since the settle restarted it";
    }

private:
    // The device tests' look inside the hub reaches the settle's state too.
    friend struct D3D12HubProbe;

    bool asked_ = false;
    bool running_ = false;
    uint64_t frames_ = 0;
};

} // namespace qv
