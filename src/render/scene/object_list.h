#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qv {

struct ResolvedModel;

// The pose each model identity was drawn at in the last drawn frame, carried into the
// next frame's models for motion vectors and smooth drawing. A model that moved farther
// than its own limit was put elsewhere: it gets no history, and the move is logged.
class ObjectList {
public:
    static constexpr size_t jumpLogLimit = 256;

    struct Pose {
        uint64_t identity = 0;
        uint8_t identityTop = 0;
        bool carried = false;
        double position[3] = {};
        float orientation[9] = {};
        float scale = 1.0f;
        std::vector<float> weights;
    };
    struct Jump {
        uint64_t frame = 0;
        uint64_t identity = 0;
        double from[3] = {};
        double to[3] = {};
        double distance = 0.0;
        double fromCamera = -1.0; // -1 without a camera
    };
    struct Counts {
        uint64_t modelsThisFrame = 0;
        uint64_t carriedThisFrame = 0;
        uint64_t jumpsThisFrame = 0;
        uint64_t newModels = 0;
        uint64_t withoutIdentity = 0;
        uint64_t identityTaken = 0;
        uint64_t framesBuilt = 0;
        uint64_t framesDrawn = 0;
        uint64_t builtNeverDrawn = 0;
        uint64_t letGo = 0;
        uint64_t jumps = 0;
        uint64_t carried = 0;
    };

    // The placed models of the frame built before are let go: a built frame that was never
    // drawn is counted, and its poses dropped.
    void dropPlaced();
    // Carries the last drawn frame's poses into the models and notes theirs.
    void carryPoses(std::vector<ResolvedModel>& models, uint64_t frameNumber, const double* cameraPosition);
    // The frame was drawn: its poses become the ones the next frame carries.
    void commit();

    const std::deque<Jump>& jumpLog() const { return jumps; }
    const std::vector<Pose>& framePoses() const { return frame; }
    // The poses of the last drawn frame, which the next frame carries, by identity.
    template <typename Visit>
    void eachKeptPose(Visit visit) const
    {
        for (const auto& entry : drawn)
            visit(entry.second);
    }
    size_t keptCount() const { return drawn.size(); }
    const Counts& counts() const { return tally; }
    bool built() const { return builtFlag; }

private:
    // FNV-1a over the identity's eight bytes, low byte first.
    struct IdentityHash {
        size_t operator()(uint64_t identity) const;
    };

    std::unordered_map<uint64_t, Pose, IdentityHash> drawn;
    std::vector<Pose> frame;
    std::unordered_set<uint64_t, IdentityHash> frameIdentities;
    std::deque<Jump> jumps;
    bool builtFlag = false;
    Counts tally;
};

} // namespace qv
