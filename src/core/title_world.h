#pragma once
// The title's world of one game step as the title module describes it for the host's
// world: whether it is drawn (and why not), the camera, the fog, the bodies with their
// poses, lamps and light, and the rear-view mirror's inset views.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

inline constexpr std::array<float, 9> identityRotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The pose of one named part of a body's model: a turn (a quaternion) about the pivot, then a
// move, in model units.
struct BodyPart {
    std::string name;
    std::array<float, 4> rotation = {0, 0, 0, 1};
    std::array<double, 3> pivot = {};
    std::array<double, 3> translation = {};
};

struct BodyControl {
    std::string name;
    float value = 0.0f;

    bool operator==(const BodyControl&) const = default;
};
using BodyControls = std::vector<BodyControl>;

// A run of textured quadrilaterals of a model that share a page, a palette and a box.
struct PaintArea {
    uint16_t pageX = 0;
    uint16_t pageY = 0;
    uint16_t paletteX = 0;
    uint16_t paletteY = 0;
    uint8_t depth = 0;
    uint16_t uMin = 0;
    uint16_t vMin = 0;
    uint16_t uMax = 0;
    uint16_t vMax = 0;
    uint32_t count = 0;

    bool sameArea(const PaintArea& other) const
    {
        return pageX == other.pageX && pageY == other.pageY && paletteX == other.paletteX &&
               paletteY == other.paletteY && depth == other.depth && uMin == other.uMin && vMin == other.vMin &&
               uMax == other.uMax && vMax == other.vMax;
    }
};

// The course's light on a body: two lights mixed, three directions and colours, a back colour.
struct CourseLightBlock {
    uint8_t present = 0;
    // Rows x, y, z; column j the direction of light j.
    std::array<float, 9> directions = {};
    // Rows red, green, blue; column j the colour of light j.
    std::array<float, 9> colours = {};
    std::array<float, 3> back = {};
    float scale = 1.0f;
    uint8_t op = 0;
};

// How the host rests a car on its drawn ground.
struct GroundBlock {
    uint8_t present = 0;
    std::array<double, 3> up = {0.0, 1.0, 0.0};
    std::vector<std::string> wheelNodes;
    std::array<float, 9> unsprung = identityRotation;
    std::vector<BodyPart> nodes;
    double lift = 0.0;
    uint8_t airborne = 0;
};

struct WorldBody {
    uint64_t id = 0;
    uint64_t modelKey = 0;
    std::array<double, 3> position = {};
    std::array<float, 9> rotation = identityRotation;
    std::vector<BodyPart> nodes;
    BodyControls controls;
    // One list per mirror view.
    std::vector<BodyControls> insetControls;
    std::vector<PaintArea> paint;
    std::string modelName;
    CourseLightBlock light;
    uint8_t drawn = 0;
    GroundBlock ground;
    uint8_t secondFigure = 0;
    uint8_t cameraCar = 0;
    // Not drawn: the view is from inside it.
    uint8_t seenFromInside = 0;
    // One of the course's objects, not a car or a figure.
    uint8_t course = 0;
    // Drawn with a soft shadow under it.
    uint8_t contactShadow = 0;
    std::string label;
};

struct WorldCamera {
    uint8_t valid = 0;
    std::array<float, 9> rotation = identityRotation;
    std::array<double, 3> eye = {};
    float lens = 0.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float aspect = 1.0f;
    uint32_t canvasWidth = 0;
    uint32_t canvasHeight = 0;
    uint32_t changes = 0;
    uint8_t carRig = 0;
    std::string note;
};

struct WorldFog {
    uint8_t on = 0;
    int32_t near = 0;
    int32_t far = 0;
    int32_t lens = 0;
    std::array<int32_t, 3> farColour = {};
};

// An inset view of the same world, such as the rear-view mirror.
struct TitleInset {
    // Relative to the main camera.
    std::array<float, 9> rotation = identityRotation;
    float lens[3] = {};
    // X0, top, X1, bottom in screen pixels.
    float window[4] = {};
    uint8_t backing = 0;
    float backingWindow[4] = {};
    uint8_t colour[3] = {};
    std::string label;
    float scale = 1.0f;
};

// A glowing primitive the world draws over the bodies.
struct WorldGlow {
    struct Corner {
        // The corner's point (shapes 0 and 1), its offset about the centre in the camera
        // plane (shape 2, X and Y), or a streak's ends (shape 3 of a car's sparks).
        std::array<double, 3> offset = {};
        uint8_t colour[3] = {};
        uint8_t u = 0;
        uint8_t v = 0;

        // Takes a colour packed as the title keeps it: red in the low byte, then green, blue.
        void setPackedColour(uint32_t packed)
        {
            colour[0] = uint8_t(packed);
            colour[1] = uint8_t(packed >> 8);
            colour[2] = uint8_t(packed >> 16);
        }
    };
    // 0 world points, 1 relative to the parent, 2 a sprite about the centre, 3 a streak
    // from the centre to the end.
    uint8_t shape = 0;
    // 1 + the console's semi-transparency mode, 2 adding.
    uint8_t blend = 0;
    uint8_t cornerCount = 4;
    std::array<Corner, 4> corners = {};
    std::array<double, 3> centre = {};
    std::array<double, 3> end = {};
    // A sprite's turn in the camera plane, radians.
    float roll = 0.0f;
    // A streak's width.
    float width = 1.0f;
    uint64_t parent = 0;
    uint8_t textured = 0;
    // Drawn without the colours' tint.
    uint8_t rawTexture = 0;
    uint16_t page = 0;
    uint16_t palette = 0;
    // The fraction of its own depth at which it sorts.
    float depthFactor = 1.0f;
    // Added to its depth, or the depth itself when fixed.
    double depthBias = 0.0;
    uint8_t fixedDepth = 0;
    // 0 for none.
    double farLimit = 0.0;
    double nearLimit = 0.0;
    // Drawn only when its corners wind forward on screen.
    uint8_t oneSided = 0;
    // Bit v: drawn in view v (0 the main view, the others the mirror views).
    uint32_t views = 0;
    uint32_t note = 0;
};

struct TitleWorld {
    bool drawn = false;
    // Why the world is not drawn; empty when it is.
    std::string reason;
    uint64_t step = 0;
    std::string stageFolder;
    std::vector<uint64_t> carModelKeys;
    std::vector<std::string> carModelNames;
    double metresPerUnit = 0.0;
    double cutMove = 0.0;
    double cutTurn = 0.0;
    WorldCamera camera;
    WorldFog fog;
    std::vector<WorldBody> bodies;
    std::vector<TitleInset> mirrorViews;
    std::vector<WorldGlow> glows;
    std::vector<std::string> effectNotes;
    std::vector<std::string> notes;
    // The title's own map of its ground, one word a cell as the title keeps it (the kind in
    // bits 0 to 8), for the ground's followers; empty when the title gives none. And the world
    // offsets (x, y, z, world units) at which the title draws its ground again.
    std::vector<uint16_t> groundMap;
    std::vector<std::array<double, 3>> groundRepeats;
};

} // namespace qv
