#pragma once
// The stage lines of the frame the scene resolve holds: the stage record with the models the
// scene placed, which the record does not hold itself, and for a frame built from the
// console's the frame builder's own cameras.

#include <string>
#include <vector>

namespace qv {

class SceneResolve;
struct ReportedModel;
struct StageFrame;

// The stage record as the report shows it, and the models the scene placed.
void reportedStage(const SceneResolve& scene, StageFrame& stage, std::vector<ReportedModel>& models);
std::string consoleFrameReport(const SceneResolve& scene);

} // namespace qv
