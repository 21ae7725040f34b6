#pragma once

// The host's model catalogue lent to a backend's scene resolve, and the frame's object
// models the scene placed through it as a backend takes them.

#include "render/model_pass/model_node_rows.h"

#include <vector>

namespace qv {

class ModelCatalogue;
class SceneResolve;
struct CameraSource;
struct PlacedModelView;

// Lends the scene the catalogue its title's objects are placed through (none: takes the
// lend back). A different catalogue starts the objects' placement afresh, since what was
// placed points into the old one; true when an earlier lend ended, and the backend then
// drops the models it took from it.
bool lendObjectCatalogue(SceneResolve& scene, ModelCatalogue* catalogue);

// The models the scene placed this frame, in order: each one's view and its nodes in the
// world (none: one node at its place), with the camera they are seen from; false, all
// three untouched, while no catalogue is lent (the backend keeps the models it was given).
bool lentObjectModels(const SceneResolve& scene, CameraSource& camera, std::vector<PlacedModelView>& views,
                      std::vector<std::vector<NodeTransform>>& nodes);

} // namespace qv
