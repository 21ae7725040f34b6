#pragma once

// Posing a placed model each frame: the package's controls get values (their rest, the
// registry's binds and stills, the package's schedules); those turn and move nodes, set
// morph weights, scale material and node parameters and drive the nozzles and motors. The
// result is written into the placed model.

#include "model/aircraft_description.h"
#include "model/model_registry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ModelAsset;
struct PlacedModel;

// The body the scene resolve flies for a released store.
struct ObjectState {
    // A bind channel from the state: "burning", "speed_mps" or "life_s"; false for any
    // other name and for a life that is not given.
    [[nodiscard]] bool channel(const std::string& name, float unitsPerMetre, float& out) const;

    float velocity[3] = {}; // world units a second
    float life = -1.0f;     // seconds; negative when not given
    uint32_t flags = 0;     // bit 0 burning
};

// What one posing call reads.
struct PoseInputs {
    const std::vector<AircraftDescription::Part>* parts = nullptr;
    const std::vector<float>* partValues = nullptr;
    const std::vector<AircraftDescription::Control>* controls = nullptr;
    const std::vector<float>* controlValues = nullptr;
    const std::vector<AircraftDescription::Drive>* drives = nullptr;
    const std::vector<AircraftDescription::Nozzle>* nozzles = nullptr;
    const std::vector<AircraftDescription::Motor>* motors = nullptr; // none: no motor records
};

// The control values as the placement keeps them: with the title's named values live,
// every bind that evaluates sets its control; otherwise the bound controls return to rest
// and every still sets its control. A value set is held to its control's range. values
// holds one a control and is sized to them.
void applyRegistryControls(const AircraftDescription& description, const ModelRegistry::Entry& entry,
                           const std::vector<NamedValue>* named, std::vector<float>& values);

// Poses from the controls' rest values, with the entry's binds over the object state when
// both are given (motors are posed only then); the model's shadow level is the package's.
// The control values posed with are left in `values` when given.
void poseControls(const AircraftDescription& description, const ModelAsset& asset, const ModelRegistry::Entry* entry,
                  const ObjectState* state, PlacedModel& model, std::vector<float>* values = nullptr);

// Poses from the given inputs; unresolved counts the parts and drives whose node, material
// or target is not in the asset.
void poseModel(const ModelAsset& asset, const PoseInputs& inputs, PlacedModel& model, int32_t& unresolved);
// Poses the model by its description with these control values and its parts at rest; the
// motors' records are made only when asked.
void applyDrives(const AircraftDescription& description, const ModelAsset& asset,
                 const std::vector<float>& controlValues, bool withMotors, PlacedModel& model);

// The parameter drives: the node and material factors; returns the drives whose target
// was not found.
int32_t applyParameterDrives(const ModelAsset& asset, const PoseInputs& inputs, PlacedModel& model);

// A rotation by degrees about the axis (column-major); the identity for an axis of length 0.
std::array<double, 16> axisAngleMatrix(const float axis[3], double degrees);

// Every node's world matrix over the given local matrices, parents first, each node once.
std::vector<std::array<double, 16>> worldMatricesOver(const ModelAsset& asset,
                                                      const std::vector<std::array<double, 16>>& locals);

} // namespace qv
