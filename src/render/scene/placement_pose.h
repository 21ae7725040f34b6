#pragma once

// Where a model stands in the world for a title object, a body or a model hung at a node:
// the console's pose of an object carried through the title's camera into the world, the
// rotations a body leaving a station is turned by, the identities that tie a model to
// itself across frames, and the model views and mode names the placement reads.

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// A model's pose in the world: its origin, its axes as three columns (the world direction
// of the model's x, y and z) and world units a model unit.
struct ModelPose {
    double position[3] = {};
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float scale = 1.0f;
};

// How the title's object axes lie in a model's: for title axis k the model axis and sign.
struct ObjectAxes {
    int32_t axis[3] = {0, 1, 2};
    float sign[3] = {1, 1, 1};
};

// The object's rotation m (row by row) and position p in the camera's axes, through the
// camera c (world to view, row by row) at cameraPosition, with the package's units per
// metre and origin in metres.
void poseFromConsole(const double m[9], const double p[3], const float c[9], const float cameraPosition[3],
                     float unitsPerMetre, const float originMetres[3], const ObjectAxes& axes, ModelPose& out);

// The rotation about r's axis by share times r's angle (row by row, both).
std::array<double, 9> rotationPower(const std::array<double, 9>& r, double share);

// a times b transposed, a and b as columns, the result row by row.
std::array<double, 9> relativeRotation(const float a[9], const float b[9]);

// The child hung at a node of the parent: node is the node's 4x4 matrix in the parent
// model (column-major), offset the child's origin to subtract in its own units.
void placeAtNode(const ModelPose& parent, const double node[16], float childScale, const double offset[3],
                 ModelPose& child);

// Identities across frames; the top byte tells the kind: 1 a title object's model, 2 a body of
// the world, 3 an attachment, 4 the host's scenery.
inline uint8_t identityKind(uint64_t identity)
{
    return uint8_t(identity >> 56);
}
uint64_t objectIdentity(uint32_t objectId, uint64_t modelKey);
uint64_t bodyIdentity(uint32_t trackId);
uint64_t attachmentIdentity(uint64_t carrier, uint32_t station);
// The host's own model: the scenery item's name and which of its placements it is.
uint64_t sceneryIdentity(const std::string& name, uint32_t placement);

// The key of one object's control values drawn with one package.
uint64_t controlKey(uint32_t objectId, const std::string& package);

// The modern.objects mode by name: "modern" for 1, "advanced" for 2, "console" for any other.
const char* objectsModeName(int32_t mode);

} // namespace qv
