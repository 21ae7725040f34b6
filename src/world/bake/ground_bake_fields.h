#pragma once
// The ground bake's payload: the records of one ground build (the built ground, the forest's
// border and land-use layers, the stand density, the water, the city when there is one, the
// meadows, the city's design and structures, and the city build's message) field by field.

#include <atomic>

namespace qv {

class BakeReader;
class BakeWriter;
struct GroundBuild;

// Writes the build's records; false at once when the cancel flag is read set at one of its
// three checks (after the ground, after the water, after the city), else the writer's good().
[[nodiscard]] bool writeGroundBakeFields(BakeWriter& out, const GroundBuild& build, const std::atomic<bool>* cancel);

// Reads them into a freshly made build (its terrain description stays as it was); false at a
// cancel check, else the reader's good().
[[nodiscard]] bool readGroundBakeFields(BakeReader& in, GroundBuild& build, const std::atomic<bool>* cancel);

} // namespace qv
