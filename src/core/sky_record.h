#pragma once
// The title's sky as the title module states it: coloured layers toward and away from the
// sun, zenith and ground colours, the sun's place, and for a dome its triangles as seen
// from the eye. Heights are in the title's world units (y down, so a height is -y).

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A vertex of a coloured screen triangle.
struct ColouredVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// An elevation, seen from a viewer's altitude, at which the record's colour is known: the
// colour lies share of the way from layer upper to layer lower (-1 is the zenith, an index
// at or past the last layer the last layer).
struct SkyNode {
    float elevation = 0.0f;
    int32_t upper = -1;
    int32_t lower = -1;
    float share = 0.0f;
};

// A direction with the colour the record gives there, the fit's input. A haze sample (node
// -1) carries its opacity 0..1 in all three channels and how far it looks, in metres.
struct SkySample {
    float altitude = 0.0f; // record units
    float elevation = 0.0f;
    float azimuth = 0.0f; // degrees from the sun, 0..180
    float colour[3] = {};
    float weight = 0.0f;
    int32_t node = 0;
    float distance = 0.0f;
};

struct SkyRecord {
    enum class Shape : int32_t { layers = 0, dome = 1 };

    struct Layer {
        float height = 0.0f;
        // Greater than 0 for a layer drawn this far ahead of the camera.
        float distance = 0.0f;
        // Greater than 0 for a layer drawn on a ring of this radius.
        float radius = 0.0f;
        uint8_t towardSun[3] = {};
        uint8_t awayFromSun[3] = {};
        bool turns = false;
        bool glows = false;
    };
    struct ZenithSample {
        float height = 0.0f;
        uint8_t colour[3] = {};
    };
    struct HazeSample {
        float distance = 0.0f;
        float opacity = 0.0f;
        float weight = 0.0f;
    };
    struct DomeCorner {
        float direction[3] = {};
        uint8_t colour[3] = {};
    };

    // An elevation of -999 or less means the sun's place is not stated.
    static constexpr float sunUnstated = -1000.0f;

    // The lens a dome is projected through: H, the vertical scale and the screen centre.
    struct DomeLens {
        bool present = false;
        float h = 0.0f;
        float yStretch = 1.0f;
        float centre[2] = {};
    };

    // The dome's triangles on a camera's screen (rotation rows, world to view), cut at the
    // near plane and faded by the record's dome fade; out is a triangle list, emptied first.
    static void projectDome(const SkyRecord& record, const float rotation[9], const DomeLens& lens,
                            std::vector<ColouredVertex>& out);

    // The fingerprint that tells one sky from another: every colour, layer, sample and,
    // for a dome, its corners. The name and the stored hash take no part.
    static uint64_t hashOf(const SkyRecord& sky);

    static constexpr int maxNodes = 32;
    // The nodes seen from a viewer altitude (units), at most 32; ringUsable tells whether
    // the last ring layer met gave a usable elevation, dropped counts the nodes that did
    // not fit. Returns the node count.
    int nodes(float altitude, SkyNode* out, bool& ringUsable, int& dropped) const;
    int nodes(float altitude, SkyNode* out) const;
    // The share of the sun's glow that a node's colour takes.
    float glowShare(const SkyNode& node) const;
    // The fit's samples at a viewer altitude (units); the list is cleared first.
    void fitSamples(float altitude, std::vector<SkySample>& out) const;
    // A layer's colour at a heading from the sun, floats 0..255, with its glow.
    static void bandColour(const Layer& layer, float heading, float out[3], float glow);
    // The same in the game's integer arithmetic.
    static void bandColourFixed(const Layer& layer, float heading, float glow, uint8_t out[3]);

    std::vector<Layer> layers;
    uint8_t zenith[3] = {};
    uint8_t ground[3] = {};
    bool hasGround = false;
    // Strength, radius and focal length of the sun's glow.
    float glow[3] = {};
    // Azimuth and elevation in degrees.
    float sunAt[2] = {0.0f, sunUnstated};
    bool sunDrawn = false;
    std::vector<ZenithSample> zenithAt;
    std::vector<HazeSample> hazeAt;
    float metresPerUnit = 0.0f;
    std::string name;
    uint64_t hash = 0;
    Shape shape = Shape::layers;
    std::vector<DomeCorner> domeCorners;
    float domeFade = 0.0f;
};

// The course's light: a unit direction and a colour whose brightest channel is 1.
struct TitleLight {
    float direction[3] = {0.0f, 0.0f, 1.0f};
    float colour[3] = {1.0f, 1.0f, 1.0f};
};

} // namespace qv
