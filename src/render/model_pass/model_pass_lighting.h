#pragma once

// How the frame's models are lit: the settings' lighting record, and the backend's choice
// for the frame between the stage's sky, the studio and the uniform "furnace".

#include "render/model_pass/model_studio.h"
#include "world/stage/stage_model_look.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

enum class LightingKind : uint8_t { atmosphere = 0, studio = 1, furnace = 2 };

// The pass's eleven look flags, in the shaders' order: depth drawn, occlusion wanted, floor
// wanted, floor reflected, photograph behind, model backdrop, exhausts, exhaust haze,
// photograph over, edges, and last the lens blur.
using ModelPassFeatures = std::array<bool, 11>;
constexpr size_t kLensFeature = 10;

struct PointLight {
    std::array<double, 3> position{}; // world units
    float range = 0.0f;
    std::array<float, 3> colour{};
};

struct ModelLighting {
    // The studio to light by: the frame's own when it has boxes, else the "neutral" one.
    const ModelStudio& studio() const;
    // The look flags of a frame: whether it has a depth target with a shader view, whether
    // the pass holds the photograph's texture, the backdrop kind the frame's lighting chose
    // and whether the lighting environment reflects the floor.
    ModelPassFeatures modelPassFeatures(bool depth, bool photograph, LightingKind backdrop, bool floorReflection) const;
    // The occlusion the stage's look of the models asks for: whether it and the contact
    // shadows are asked, their reaches and the occlusion's weight.
    void takeOcclusion(const ModelLook& look);
    // The view debug.model_view names (its word as the settings hold it); a word no view
    // goes by draws the normal view.
    void takeModelView(const std::string& word);
    // The exhausts: drawn when the frame's models give off jets, their heat haze with them
    // while modern.exhaust_haze is above 0.
    void takeExhausts(bool jets, float haze);

    // The kind the settings ask for.
    LightingKind kind = LightingKind::atmosphere;
    // 0 the normal view; the others are debug views.
    uint8_t viewMode = 0;
    ModelStudio frameStudio;

    // The lens: focal length in millimetres, f-number (0: no blur), and the focus, by a
    // distance in metres when it is above 0, else by a point in world units.
    float focalLengthMm = 50.0f;
    float fNumber = 0.0f;
    float focusDistance = 0.0f;
    std::array<double, 3> focusTarget{};

    // Ambient occlusion: its reach and second length (metres), a third value and the two
    // switches that make mfAo.w.
    float occlusionReach = 0.5f;
    float occlusionLength = 0.0f;
    float occlusionValue = 0.0f;
    bool occlusionA = false;
    bool occlusionB = false;

    float furnaceLevel = 1.0f;
    float floorHeight = 0.0f; // metres

    std::vector<PointLight> pointLights;
    // With an atmosphere, a model lit by the console's light still leaves out the materials
    // marked for that.
    bool consoleLightSkipsWithAtmosphere = true;

    // Feature switches read by modelPassFeatures.
    bool switchC = false;
    const void* sourceHandle = nullptr;
    std::string photographName; // the photograph the handle names, for the reports
    bool switchD = false;
    bool floorE = false; // the exhausts
    bool floorF = false; // their heat haze
    float photoValue = 1.0f;
    bool photoSwitch = false;

    // Exact texture filtering and its tap count.
    bool exactFilter = false;
    int32_t filterTaps = 1;

    float debugValue = 0.0f;
    bool debugFirst = false;
    bool debugSecond = false;
    int32_t debugThird = 0;
};

// The frame's choice, made by the backend.
struct LightingChoice {
    // With an atmosphere to light by, the settings' kind and the frame's exposure (else the
    // sky's, else 1); without one the settings' kind unless that asks for the atmosphere,
    // then the studio, and exposure 1. Exposures not above 0 count as missing.
    static LightingChoice choose(LightingKind settingsKind, bool atmosphere, float frameExposure, float skyExposure);

    LightingKind kind = LightingKind::studio;
    bool atmosphere = false;
    std::array<uint8_t, 2> backendBytes{};
    float exposure = 1.0f;
};

// The indexes of at most count lights nearest the camera, nearest first; equal distances
// by lower index.
std::vector<uint32_t> nearestLights(const std::vector<PointLight>& lights, const std::array<double, 3>& camera,
                                    size_t count);

} // namespace qv
