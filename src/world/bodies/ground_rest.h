#pragma once

// The rest of one body on the drawn ground: its contacts are probed against the ground's
// index, the body is turned so that the plane of its contacts lies on the ground's and
// moved along the ground's down direction onto it, and a sprung part (a car's shell) follows
// the rested attitude through a critically damped spring. A rest that would turn the body
// further than a road does, or finds a contact deep under its ground, is refused: the body
// keeps the title's placement.

#include "core/title_world.h"
#include "world/bodies/body_geometry.h"
#include "world/bodies/rest_result.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class GroundIndex;

// The contacts of one model on one down axis, made once from its geometry.
struct RestContacts {
    std::vector<RestContact> contacts;
    // The contact names with no node or geometry, joined with ", ".
    std::string missing;
    std::optional<SprungPart> sprung;
};

// The sprung part's lean of one body between steps.
struct RestSpring {
    bool valid = false;
    // The world clock of the last step, seconds.
    double time = 0.0;
    // A rotation vector in the level frame, and its rate.
    Vector3 lean = {};
    Vector3 rate = {};
    Vector3 lastPosition = {};

    // Turns the sprung part's pose among `poses` toward the rested attitude (rows) by the
    // spring, about the contacts' centroid (body frame); fills the part's pitch and roll,
    // rested and drawn (degrees). Returns the part's turn off the rested body in degrees.
    double step(std::vector<BodyPart>& poses, const SprungPart& sprung, const std::array<float, 9>& rested,
                const Vector3& position, const Vector3& down, const Vector3& upInBody, const Vector3& centroid,
                double clock, double hz, double inverse, std::array<double, 2>& pitchRollRested,
                std::array<double, 2>& pitchRollDrawn);
};

// The heights (upward, metres) of a body's point and of the point to which the last pose of
// the named part carries the body's origin, the body placed at `point` with `rotation`: each
// −(down · p) × the metres a unit (1 when that is not above 0). Without such a pose both are
// the point's.
std::array<double, 2> bodyPartHeight(const Vector3& down, double metresPerUnit, const Vector3& point,
                                     const std::array<float, 9>& rotation, const std::vector<BodyPart>& parts,
                                     const std::string& name);

// Divides v by its length when that is above 1e-12; whether it did.
bool normalize3(Vector3& v);

// Rests the body (its position, drawn attitude and part poses, and its ground block: the
// height axis, the title's attitude and poses, the clearance) on the ground. Committing
// writes the rested placement into the body; the result tells what was found either way.
void solveGroundRest(RestResult& result, const GroundIndex& ground, const RestContacts& contacts, double metresPerUnit,
                     bool commit, WorldBody& body, const SprungPart* sprung, RestSpring& spring, double clock,
                     double springHz);

// The least clearance under the sprung part's points ahead and behind its split, metres,
// for the body as it is placed; false when no point found ground.
[[nodiscard]] bool measureUnderside(const GroundIndex& ground, const SprungPart& sprung, const WorldBody& body,
                                    double metresPerUnit, double reference, std::array<double, 2>& clearance);

} // namespace qv
