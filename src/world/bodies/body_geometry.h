#pragma once

// A body model's geometry in the title's terms, for resting it on the drawn ground: where
// each part named as a contact touches, and the underside of a part on a grid. The model's
// owner hands the geometry over as a BodyMesh, its vertices already placed by their nodes.

#include "core/world_math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A model's nodes: each with its parent and its matrix relative to it (4 x 4, columns
// first, translation in the fourth column), and its vertices that are drawn at the finest
// level (or at every level), in the model's own frame, placed by the node's matrix at rest.
struct BodyMesh {
    struct Node {
        std::string name;
        std::vector<Vector3> vertices;
        int32_t parent = -1;
        std::array<double, 16> local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    };
    std::vector<Node> nodes;
};

// For each of the title's object axes, the model axis it lies along and its sign.
struct ModelAxes {
    int32_t axis[3] = {0, 1, 2};
    float sign[3] = {1.0f, 1.0f, 1.0f};
};

// How a model's geometry becomes the title's: its axes, units in a metre and origin (metres,
// model axes), and the body's down axis among the title's with its sign.
struct BodyFrame {
    ModelAxes axes;
    double unitsPerMetre = 1.0;
    Vector3 origin = {};
    int32_t downAxis = 1;
    int32_t downSign = 1;
};

struct RestContact {
    std::string name;
    // Title units, object axes.
    Vector3 point = {};
};

struct ContactSet {
    std::vector<RestContact> contacts;
    // The contact names that found no node, or a node without vertices.
    std::vector<std::string> notFound;
};

// The underside of a part: its lowest points, one a grid cell, and the middle of its extent
// along the third object axis (points at or beyond it are ahead).
struct SprungPart {
    std::string name;
    std::vector<Vector3> underside;
    double split = 0.0;
};

// Each named part's lowest vertices (within 1 cm of its lowest) as one contact at their
// mean, or two, NAME- and NAME+, when they lie on both sides of the body's centre line.
ContactSet bodyContactPoints(const BodyMesh& mesh, const std::vector<std::string>& names, const BodyFrame& frame);

// The part's vertices within `toleranceMetres` of its lowest, the lowest of them in each
// square cell of `cellMetres` across the two other axes, in cell order. Empty without vertices.
SprungPart nodeSpan(const BodyMesh& mesh, const std::string& name, const BodyFrame& frame, double toleranceMetres,
                    double cellMetres);

} // namespace qv
