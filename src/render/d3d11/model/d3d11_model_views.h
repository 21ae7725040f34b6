#pragma once
// What the frame's model steps keep of the views they draw: the frame's models as the frame
// building handed them, the placed models as the pass draws them for the world's view and an
// inset's (with the node rows and material blocks they point into), the frame's ModelFrame
// and ModelStudio blocks, whether the world's models and the frame's effects took their turn
// this frame and the console draw the models stand for, and the lines of the last draw and
// of the last inset.

#include "render/d3d11/model/d3d11_frame_models.h"
#include "render/model_pass/model_frame.h"
#include "render/model_pass/model_pass_lighting.h"
#include "render/model_pass/model_studio.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv {

class D3D11ModelPass;
class InsetModelLists;
struct DisplayMap;
struct EffectDraw;
struct ModelFrameState;
struct StageInset;
struct StreakWorldQuad;

class D3D11ModelViews {
public:
    // The order of the frame's models' marker when no model stands for a console draw.
    static constexpr uint32_t kNoModelOrder = 0xFFFFFFFF;

    // The frame's models as the frame building hands them over.
    D3D11FrameModels& handed() { return handed_; }
    const D3D11FrameModels& handed() const { return handed_; }

    // A drawn frame's start: neither the models nor the effects have drawn, and the models
    // stand for the console's draw of that order (kNoModelOrder: none).
    void startFrame(uint32_t modelOrder)
    {
        modelsTaken_ = false;
        effectsTaken_ = false;
        modelOrder_ = modelOrder;
    }
    // The world's models' turn, once a frame and only with a model placed: false when taken
    // or there is none; else the line emptied.
    bool takeModelsTurn();
    // The effects' turn, once a frame: false when taken.
    bool takeEffectsTurn();
    bool modelsTaken() const { return modelsTaken_; }
    // Whether the models stand for one of the console's draws, drawn at its marker.
    bool standForDraw() const { return modelOrder_ != kNoModelOrder; }

    // What the last draw of the pass said, and the line of the last inset (also the pass's).
    void note(std::string line) { line_ = std::move(line); }
    void noteInset(std::string line)
    {
        insetLine_ = line;
        line_ = std::move(line);
    }
    const std::string& line() const { return line_; }
    const std::string& insetLine() const { return insetLine_; }

    // The frame and studio blocks from the frame's state into the frame record, which also
    // reads the world's placed models (as last placed).
    void fillBlocks(const ModelFrameState& state, const LightingChoice& choice, const ModelPassFeatures& features,
                    const ModelStudio& studio, D3D11ModelFrame& frame);
    // The frame's models placed for the world's view from the frame's eye.
    void placeWorld(D3D11ModelPass& pass, const D3D11ModelFrame& frame);
    // An inset's models placed from the frame's eye (its own list when the packages give one),
    // with the streaks its own view leaves, into the frame record.
    void placeInset(D3D11ModelPass& pass, const StageInset& inset, const InsetModelLists* lists,
                    D3D11ModelFrame& frame);
    // The frame's block turned to the inset's camera and lens, from the frame's eye, so that the
    // world's node rows serve.
    void aimAtInset(const StageInset& inset, const DisplayMap& map, const D3D11ModelFrame& frame);
    // Appends the streaks of a view, textured from the frame's atlas.
    void addStreaksOfView(std::span<const StreakWorldQuad> quads, std::span<const EffectDraw> draws,
                          std::vector<Streak>& streaks) const;

    // The frame's block as last filled.
    const ModelFrame& frameBlock() const { return frameBlock_; }

private:
    // Placed models as the pass draws them, with the node rows and material blocks they point
    // into.
    struct PlacedSet {
        std::vector<D3D11PlacedModel> models;
        std::vector<std::vector<Float4>> nodeRows;
        std::vector<std::vector<std::array<Float4, 43>>> materials;
        std::vector<std::vector<D3D11MaterialViews>> views;
        std::vector<std::vector<std::array<double, 3>>> partCentres;
    };
    // Placed models as the pass draws them, seen from the eye.
    void place(D3D11ModelPass& pass, const std::vector<D3D11FramePlacedModel>& list, const std::array<double, 3>& eye,
               PlacedSet& out) const;

    D3D11FrameModels handed_;
    PlacedSet world_;
    PlacedSet inset_;
    std::vector<D3D11FramePlacedModel> insetList_;
    std::vector<uint8_t> insetFlags_;
    std::vector<Streak> insetStreaks_; // of the inset's own view
    ModelFrame frameBlock_;
    ModelStudioBlock studioBlock_;
    bool modelsTaken_ = false;
    bool effectsTaken_ = false;
    uint32_t modelOrder_ = kNoModelOrder;
    std::string line_;
    std::string insetLine_ = "no inset drawn";
};

} // namespace qv
