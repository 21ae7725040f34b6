#pragma once
// Whether a world frame's temporal history still holds: restarted when a settle is asked or
// runs while the world still waits, when the world changes hands (the title's frame, a
// folder, or the title's state drawn by the engine), or when the title cuts to another shot.
// Each restart is counted with its reason, and the model pass is told to drop its history.

#include <cstdint>
#include <string>

namespace qv {

class D3D12FrameHistory {
public:
    // Who draws the frame's world.
    enum class Source : uint8_t { TitleFrame, Folder, Engine };

    // A settle restarts the history; true when it did.
    bool settle(bool justAsked, bool running, bool stillWaiting);
    // The frame's world; true when the history restarted this frame.
    bool noteWorld(Source source, bool cut, uint32_t shot);

    // A frame drawn into the history: it holds from here until a restart.
    void frameKept() { valid_ = true; }

    bool valid() const { return valid_; }
    const std::string& reason() const { return reason_; }
    uint64_t restarts() const { return restarts_; }
    uint64_t settleRestarts() const { return settleRestarts_; }

private:
    void restart(const char* reason);

    bool valid_ = false;
    std::string reason_;
    uint64_t restarts_ = 0;
    uint64_t settleRestarts_ = 0;
    bool seen_ = false;
    Source source_ = Source::TitleFrame;
    bool cut_ = false;
    uint32_t shot_ = 0;
};

} // namespace qv
