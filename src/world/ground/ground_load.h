#pragma once
// A ground load on a thread of its own: the load function reads the ground's bake or builds
// the ground, and answers early, once, whether it found its bake, so that the frame that
// starts it can wait for a bake (fast) and go on without a ground that must be built.

#include "world/ground/build_step.h"
#include "world/ground/ground_build.h"

#include <atomic>
#include <functional>
#include <future>
#include <string>

namespace qv {

// One ground load's inputs, copied whole into its task: the build's (folder, samples, border,
// density and water), the bake's name and the city's.
struct GroundLoadParams {
    GroundBuildParams build;
    std::string bakeName;
    bool city = false;
    float traffic = 1;
    bool city2 = true;
    BuildStep* step = nullptr; // where the build names the step it runs
};

// The early answer: true when the load found its bake and reads it, false when it builds.
struct GroundLoadAnswer {
    std::promise<bool> promise;
    std::atomic<bool> given{false};
};

// Gives the answer once; later calls do nothing.
void answerGroundLoad(GroundLoadAnswer& answer, bool quick);

using GroundLoadFunction =
    std::function<GroundBuild(const GroundLoadParams&, const std::atomic<bool>* cancel, GroundLoadAnswer&)>;

struct GroundLoadTask {
    std::future<GroundBuild> build;
    bool quick = false; // the bake was found and the build has landed already
};

// Starts the load on its own thread and waits for its early answer (and, when the bake was
// found, for the load). A load that fails by throwing gives a build whose error says so; one
// that never answers is taken as building.
GroundLoadTask groundLoadStart(const GroundLoadParams& params, const std::atomic<bool>* cancel,
                               GroundLoadFunction load);

} // namespace qv
