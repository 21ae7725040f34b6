#pragma once
// The frame in hand on Direct3D 11 and the frames so far: what the last frame input asked (a
// movie over the console's display, a frame from the console with none over it, the
// widescreen ask and its width factor, the console frame's number), whether a built frame
// waits to be drawn and whether it is quiet (drawn after its present), whether the end of
// frame ran for the present to come, and the frames built and drawn (with the time each
// took) and left quiet.

#include <algorithm>
#include <cstdint>

namespace qv {

class D3D11FrameRecord {
public:
    // Whether the input shows a movie over the console's display.
    void askMovie(bool shown) { movie_ = shown; }
    // A drawing input's asks: the widescreen ask with its width factor (at least 1), and
    // whether the frame comes from the console with no movie shown over it.
    void ask(bool wide, float widen, bool consoleFrame)
    {
        wideAsked_ = wide;
        wideScale_ = wide ? std::max(widen, 1.0f) : 1.0f;
        consoleFrame_ = consoleFrame;
    }
    // The console frame the input carries, by its number.
    void takeNumber(uint64_t number) { number_ = number; }

    // A frame built from the console's draws waits to be drawn, and is counted; a pose
    // between console frames waits as well, never quiet; a console frame taken afresh
    // without a build leaves none waiting.
    void built(double buildMs)
    {
        waiting_ = true;
        ++built_;
        buildMs_ += buildMs;
    }
    void posed()
    {
        waiting_ = true;
        quiet_ = false;
    }
    void dropWaiting() { waiting_ = false; }
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // At the end of a frame: whether the frame waiting is drawn now (a quiet one is drawn
    // after its present), each waiting frame counted once as drawn or as quiet.
    bool takeWaiting()
    {
        if (!waiting_)
            return false;
        waiting_ = false;
        if (quiet_) {
            ++quietFrames_;
            return false;
        }
        ++drawnFrames_;
        return true;
    }
    // A frame drawn, taking this long (the window benchmark reads the sum as the executor's
    // share).
    void drew(double drawMs) { drawMs_ += drawMs; }
    // The end of frame ran: the present that follows draws the quiet frame after it.
    void ended()
    {
        ended_ = true;
        drawAfterPresent_ = quiet_;
    }
    // The present took the frame ended, or the window was hidden: the next present ends one
    // first.
    void forgetEnded() { ended_ = false; }

    bool movie() const { return movie_; }
    bool consoleFrame() const { return consoleFrame_; }
    bool wideAsked() const { return wideAsked_; }
    float wideScale() const { return wideScale_; }
    uint64_t number() const { return number_; }
    bool waiting() const { return waiting_; }
    bool quiet() const { return quiet_; }
    bool endedForPresent() const { return ended_; }
    bool drawAfterPresent() const { return drawAfterPresent_; }
    uint64_t framesBuilt() const { return built_; }
    // The time the scene step spent building them, in all (the frame benchmark reads it).
    double buildMs() const { return buildMs_; }
    double drawMs() const { return drawMs_; }
    uint64_t drawnFrames() const { return drawnFrames_; }
    uint64_t quietFrames() const { return quietFrames_; }

private:
    bool movie_ = false;
    bool consoleFrame_ = false;
    bool wideAsked_ = false;
    float wideScale_ = 1.0f;
    uint64_t number_ = 0;
    bool waiting_ = false;
    bool quiet_ = false;
    bool ended_ = false;
    bool drawAfterPresent_ = false;
    uint64_t built_ = 0; // frames the scene step has built
    double buildMs_ = 0.0;
    double drawMs_ = 0.0;
    uint64_t drawnFrames_ = 0;
    uint64_t quietFrames_ = 0;
};

} // namespace qv
