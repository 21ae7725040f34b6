#include "render/d3d12/d3d12_reflex_frames.h"

#include "render/d3d12/d3d12_streamline.h"

namespace qv {

void ReflexFrames::start(D3D12Streamline* link)
{
    link_ = link;
    available_ = link != nullptr;
}

void ReflexFrames::setLowLatency(bool on, bool pacedChain, int32_t modeAsked)
{
    const bool wanted = on && available_ && pacedChain && modeAsked != 0;
    if (wanted == on_)
        return;
    on_ = wanted;
    ++switches_;
    if (on_) {
        markersOn_ = true;
        if (modeAsked != mode_ && link_ && link_->setReflexMode(modeAsked))
            mode_ = modeAsked;
    }
}

void ReflexFrames::mark(int32_t marker)
{
    if (link_)
        static_cast<void>(link_->setReflexMarker(frameIndex_, marker));
}

void ReflexFrames::markLowLatencyFrame(int32_t modeAsked)
{
    if (modeAsked != 0 && modeAsked != mode_) {
        mode_ = modeAsked;
        if (available_ && on_ && link_)
            static_cast<void>(link_->setReflexMode(modeAsked));
    }
    if (!available_ || !on_ || !markersOn_ || presentStarted_)
        return;
    if (markerState_ != 0) {
        // The host began a frame over one never presented: that one's index is left behind.
        ++frameIndex_;
        ++framesOver_;
    }
    markerState_ = 1;
    mark(0);
    ++framesBegun_;
}

void ReflexFrames::markSubmitStart()
{
    if (!available_ || markerState_ != 1)
        return;
    mark(1);
    mark(2);
    markerState_ = 2;
}

void ReflexFrames::markPresentStart(bool makeUp)
{
    if (!available_)
        return;
    presentStarted_ = false;
    if (!markersOn_)
        return;
    if (markerState_ == 0) {
        if (!makeUp)
            return;
        for (int32_t marker = 0; marker <= 3; ++marker)
            mark(marker);
        madeUp_ = true;
    } else {
        if (markerState_ == 1) {
            mark(1);
            mark(2);
            markerState_ = 2;
        }
        mark(3);
        markerState_ = 3;
        madeUp_ = false;
    }
    mark(4);
    presentStarted_ = true;
}

void ReflexFrames::markPresentEnd()
{
    if (!available_ || !presentStarted_)
        return;
    mark(5);
    presentStarted_ = false;
    markerState_ = 0;
    ++frameIndex_;
    ++(madeUp_ ? framesMadeUp_ : framesOwn_);
    if (!on_)
        ++offRequests_;
    ++sleepRequests_;
}

void ReflexFrames::stop()
{
    if (link_ && available_ && mode_ != 0)
        static_cast<void>(link_->setReflexMode(0));
    *this = ReflexFrames();
}

} // namespace qv
