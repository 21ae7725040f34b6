#include "render/scene/object_list.h"

#include "base/fnv64.h"
#include "render/scene/placement_pose.h"
#include "world/host/resolved_model.h"

#include <algorithm>
#include <cmath>

namespace qv {

size_t ObjectList::IdentityHash::operator()(uint64_t identity) const
{
    uint64_t hash = fnv64Start;
    for (int i = 0; i < 8; ++i)
        hash = fnv64Step(hash, (identity >> (8 * i)) & 0xFF);
    return size_t(hash);
}

void ObjectList::dropPlaced()
{
    if (builtFlag)
        ++tally.builtNeverDrawn;
    frame.clear();
    frameIdentities.clear();
    builtFlag = false;
}

void ObjectList::carryPoses(std::vector<ResolvedModel>& models, uint64_t frameNumber, const double* cameraPosition)
{
    frame.clear();
    frameIdentities.clear();
    builtFlag = true;
    tally.modelsThisFrame = 0;
    tally.carriedThisFrame = 0;
    tally.jumpsThisFrame = 0;

    for (ResolvedModel& model : models) {
        model.hasPrevious = false;
        std::fill(model.previousPosition, model.previousPosition + 3, 0.0);
        const float unit[10] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1};
        std::copy(unit, unit + 10, model.previousPose);
        model.previousWeights.clear();
        ++tally.modelsThisFrame;

        if (model.identity == 0) {
            ++tally.withoutIdentity;
            continue;
        }
        if (!frameIdentities.insert(model.identity).second) {
            ++tally.identityTaken;
            continue;
        }
        if (const auto found = drawn.find(model.identity); found != drawn.end()) {
            const Pose& last = found->second;
            double squared = 0.0;
            for (int i = 0; i < 3; ++i)
                squared += (model.position[i] - last.position[i]) * (model.position[i] - last.position[i]);
            if (model.jumpLimit > 0.0 && squared > model.jumpLimit * model.jumpLimit) {
                Jump jump;
                jump.frame = frameNumber;
                jump.identity = model.identity;
                std::copy(last.position, last.position + 3, jump.from);
                std::copy(model.position, model.position + 3, jump.to);
                jump.distance = std::sqrt(squared);
                if (cameraPosition)
                    jump.fromCamera = std::hypot(model.position[0] - cameraPosition[0],
                                                 model.position[1] - cameraPosition[1],
                                                 model.position[2] - cameraPosition[2]);
                if (jumps.size() == jumpLogLimit)
                    jumps.pop_front();
                jumps.push_back(jump);
                ++tally.jumpsThisFrame;
                ++tally.jumps;
            } else {
                model.hasPrevious = true;
                std::copy(last.position, last.position + 3, model.previousPosition);
                std::copy(last.orientation, last.orientation + 9, model.previousPose);
                model.previousPose[9] = last.scale;
                model.previousWeights = last.weights;
                ++tally.carriedThisFrame;
            }
        } else {
            ++tally.newModels;
        }

        Pose pose;
        pose.identity = model.identity;
        pose.identityTop = identityKind(model.identity);
        pose.carried = model.hasPrevious;
        std::copy(model.position, model.position + 3, pose.position);
        std::copy(model.orientation, model.orientation + 9, pose.orientation);
        pose.scale = model.scale;
        pose.weights = model.weights;
        frame.push_back(std::move(pose));
    }
    ++tally.framesBuilt;
    tally.carried += tally.carriedThisFrame;
}

void ObjectList::commit()
{
    for (const auto& [identity, pose] : drawn)
        if (!frameIdentities.count(identity))
            ++tally.letGo;
    drawn.clear();
    for (Pose& pose : frame)
        drawn.emplace(pose.identity, std::move(pose));
    frame.clear();
    frameIdentities.clear();
    ++tally.framesDrawn;
    builtFlag = false;
}

} // namespace qv
