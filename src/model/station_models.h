#pragma once

// The models of title objects that hang at a station of another model (a store under a
// wing): once a frame, after the objects were placed, each is posed from its package alone
// and appended to the frame's model list after the carrier it hangs on, within the number
// of models the backend draws.

#include "model/model_packages.h"
#include "model/placed_model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// What the station placement prepared for one title object.
struct StationObject {
    bool drawn = false;                                   // the object's slot says it is drawn
    std::shared_ptr<const ModelPackages::Package> source; // null: nothing prepared
    PlacedModel model;                                    // placed at the carrier's node
    int32_t carrier = -1;                                 // the carrier's index in the frame's list
    LodCamera camera;                                     // the carrier's camera and projection
    float projection[2] = {0, 1};
    std::string status;
};

// Appends the station models in object order; at the cap the object's status says so and
// no later one takes an earlier one's place. Returns how many were appended.
uint32_t addStationModels(std::vector<StationObject>& objects, std::vector<PlacedModel>& models, uint32_t maxModels);

} // namespace qv
