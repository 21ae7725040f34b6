#pragma once
// The console frames' flow through the Direct3D 12 hub: each frame taken, hooked and built
// (or video memory redrawn whole when the stream of frames breaks), the built frame drawn at
// the frame's end and waiting for its present, or its draw put off until after it, and the
// counts the reports print.

#include <cstdint>

namespace qv {

class D3D12FrameFlow {
public:
    // When the console frame presented next was taken (0: not timed); the present takes it.
    void taken(double ms) { takenMs_ = ms; }
    double takeTakenMs()
    {
        const double ms = takenMs_;
        takenMs_ = 0.0;
        return ms;
    }
    // A frame's commands hooked; its serial.
    void hook() { ++hooked_; }
    uint64_t hooked() const { return hooked_; }
    // The next console frame redraws video memory whole; whether the frame continues the
    // stream (none asked that, and it follows the last taken), video memory redrawn and the
    // redraws drawn.
    void askRedraw() { redraw_ = true; }
    bool continues(uint64_t frame) const { return !redraw_ && frame == lastTaken_ + 1; }
    void redrawn(uint64_t frame)
    {
        redraw_ = false;
        lastTaken_ = frame;
        content_ = false;
    }
    void countRedraw() { ++redraws_; }
    // A build starts over the frame (true when it builds over one never drawn, which is
    // counted) and is finished: its content waits for the frame's end.
    bool startBuild(uint64_t frame)
    {
        lastTaken_ = frame;
        if (content_)
            ++neverDrawn_;
        return content_;
    }
    void finishBuild()
    {
        content_ = true;
        ++built_;
    }
    uint64_t built() const { return built_; }
    uint64_t lastTaken() const { return lastTaken_; }

    // The frame's end: whether a built frame waits to be drawn (taken, so the next end
    // draws only a newer one), counted as drawn before its present or put off until after it.
    bool takeContent()
    {
        ++ended_;
        const bool content = content_;
        content_ = false;
        return content;
    }
    void countDraw(bool putOff) { ++(putOff ? putOff_ : drawnBefore_); }
    // The frame is drawn and waits for its present, its draw put off until after it or not;
    // the present takes it (true when the draw follows it).
    void drew(bool putOff)
    {
        drawn_ = true;
        drawAfter_ = putOff;
    }
    bool drawn() const { return drawn_; }
    bool presenting()
    {
        drawn_ = false;
        const bool after = drawAfter_;
        drawAfter_ = false;
        return after;
    }
    // A drawn frame not yet presented is dropped: the next present draws a new one, and the
    // console frame it had put off until after its present goes with that one.
    void dropDrawn()
    {
        drawn_ = false;
        if (drawAfter_) {
            drawAfter_ = false;
            content_ = true;
        }
    }
    // The device stopped: nothing drawn waits, and the next frame takes video memory whole.
    void stopped()
    {
        drawn_ = false;
        redraw_ = true;
    }

    uint64_t redraws() const { return redraws_; }
    uint64_t neverDrawn() const { return neverDrawn_; }
    uint64_t drawsPutOff() const { return putOff_; }
    uint64_t drawsBeforePresent() const { return drawnBefore_; }

private:
    // The device tests' look inside the hub reaches the flow's state too.
    friend struct D3D12HubProbe;

    double takenMs_ = 0.0;
    uint64_t hooked_ = 0;
    uint64_t built_ = 0;
    uint64_t lastTaken_ = 0;
    bool redraw_ = true;
    bool content_ = false; // a frame built and not drawn yet
    bool drawn_ = false;
    bool drawAfter_ = false;
    uint64_t ended_ = 0;
    uint64_t redraws_ = 0;
    uint64_t neverDrawn_ = 0; // built, then built over before they were drawn
    uint64_t putOff_ = 0;
    uint64_t drawnBefore_ = 0;
};

} // namespace qv
