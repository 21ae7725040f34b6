#pragma once
// What the frame's model steps keep of the views they drew: whether the world's view drew
// its models this frame and wrote the scene's depth, the report's text on it and the line on
// the last inset, and the lists of the models each view shows, kept from frame to frame so
// that their room is reused.

#include "render/model_pass/model_frame_views.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class D3D12ModelViews {
public:
    // A frame's start: the world's view is still to draw its models.
    void startFrame()
    {
        worldTaken_ = false;
        wroteDepth_ = false;
    }
    // The world's view's turn, once a frame: false when it was taken; else its text emptied.
    bool takeWorldTurn()
    {
        if (worldTaken_)
            return false;
        worldTaken_ = true;
        worldText_.clear();
        return true;
    }
    // Why the world's view drew no models, or what its draw said, and whether that draw
    // wrote the scene's depth.
    void noteWorld(std::string text, bool wroteDepth = false)
    {
        worldText_ = std::move(text);
        wroteDepth_ = wroteDepth;
    }
    void noteInset(std::string line) { insetLine_ = std::move(line); }

    // The lists the views' models are picked into.
    std::vector<PlacedModelView>& worldShown() { return worldShown_; }
    std::vector<PlacedModelView>& insetList() { return insetList_; }
    std::vector<uint8_t>& insetShown() { return insetShown_; }

    bool worldTaken() const { return worldTaken_; }
    bool wroteDepth() const { return wroteDepth_; }
    const std::string& worldText() const { return worldText_; }
    const std::string& insetLine() const { return insetLine_; }

private:
    std::vector<PlacedModelView> worldShown_;
    std::vector<PlacedModelView> insetList_;
    std::vector<uint8_t> insetShown_;
    std::string worldText_;
    std::string insetLine_;
    bool worldTaken_ = false;
    bool wroteDepth_ = false;
};

} // namespace qv
