#pragma once

// What the host world asks of the model packages and of the title's model registry. Both
// live beside the renderers, so their owner hands the world this interface: packages by
// name, loading off the main thread, and what a loaded package gives the world's bodies.

#include "core/title_world.h"
#include "world/bodies/body_geometry.h"
#include "world/bodies/ground_index.h"
#include "world/host/body_controls.h"
#include "world/host/package_lamp.h"
#include "world/host/package_streaks.h"
#include "world/stage/stage_frame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct ModelPackage;
struct ModelPaint;
struct PackageFolder;

// What a body's paint is chosen by: the title's livery name, the texels its primitives
// sampled in the console's video memory, and the world's clock in seconds.
struct BodyPaintAsk {
    uint64_t modelKey = 0;
    uint64_t bodyId = 0;
    std::string livery;
    const std::vector<PaintArea>* texels = nullptr;
    const uint16_t* vram = nullptr;
    size_t vramWords = 0;
    double clock = 0.0;
    // A waiting frame waits for a livery still being read.
    bool wait = false;
    // Liveries are worn at all.
    bool liveries = true;
};

// The registry's entries in file order, each binding a model key to its packages, and how
// the title's object axes lie in a model's.
struct WorldRegistry {
    struct Entry {
        std::string name;
        uint64_t key = 0;
        std::string modernPackage;
        std::string advancedPackage;
    };
    std::vector<Entry> entries;
    bool axesStated = false;
    ModelAxes axes;

    // The first entry with the key, or null.
    const Entry* find(uint64_t key) const;
};

// One model package; its loading may be under way on another thread.
class WorldPackage {
public:
    virtual ~WorldPackage() = default;
    virtual const std::string& name() const = 0;
    // 0 while loading, above 0 loaded, below 0 failed.
    virtual int32_t state() const = 0;
    // Waits until it is no longer loading, at most timeoutNs on the installed clock; its state.
    virtual int32_t wait(int64_t timeoutNs) = 0;
    // Why it failed to load.
    virtual std::string reason() const = 0;
    // A loaded package's description: its units in a metre (0 when it says none), its
    // origin (metres, model axes) and its colour scale.
    virtual double unitsPerMetre() const = 0;
    virtual Vector3 origin() const = 0;
    virtual float colourScale() const = 0;
    // Its model's identity number; 0 without a model.
    virtual uint64_t modelIdentity() const = 0;
    // Its model's geometry for resting on the ground; null without a model.
    virtual const BodyMesh* bodyMesh() const = 0;
    // Its controls and parameter drives; null until it has loaded a model.
    virtual const PackageControls* controls() const = 0;
    // Its lamps in the file's order (none until it has loaded), and the folder their tables
    // are read from (null when it has none).
    virtual const std::vector<PackageLamp>& lamps() const = 0;
    virtual const PackageFolder* folder() const = 0;
    // Its model's lamp streaks and flares; none until it has loaded a model.
    virtual const std::vector<PackageStreakSet>& streakSets() const = 0;
    virtual const std::vector<PackageFlareSet>& flareSets() const = 0;
    // The package as the renderers upload and draw it; null until it has loaded a model.
    virtual std::shared_ptr<const ModelPackage> drawable() const = 0;
    // The livery a body wears: true with its paint (null for the package's own maps); false
    // when it wears none, `status` then saying what was found (possibly nothing).
    [[nodiscard]] virtual bool pickLivery(const BodyPaintAsk& ask, std::shared_ptr<const ModelPaint>& paint,
                                          std::string& status) = 0;
    // The paint made from the palettes the body sampled; null for the package's own colours.
    virtual std::shared_ptr<const ModelPaint> updatePaint(const BodyPaintAsk& ask, std::string& status) = 0;
    // Starts reading a loaded package's livery of that name, so that it is ready when first
    // worn; a livery read before is not read again. False when the package has no such livery.
    virtual bool prepareLivery(const std::string& livery, double clock) = 0;
};

class WorldPackages {
public:
    virtual ~WorldPackages() = default;
    // The package of that name; a new one loads ahead of those fetched ahead.
    virtual std::shared_ptr<WorldPackage> request(const std::string& name) = 0;
    // The package of that name; a new one waits in the queue of the package workers.
    virtual std::shared_ptr<WorldPackage> requestQueued(const std::string& name) = 0;
    // Every package asked for that has loaded with a model since the last call, once each,
    // as the renderers draw it.
    virtual std::vector<std::shared_ptr<const ModelPackage>> takeFinished() = 0;
    // Reads the title's model registry; false with the reason when it cannot be read.
    [[nodiscard]] virtual bool readRegistry(const std::string& path, WorldRegistry& registry, std::string& reason) = 0;
    // The triangles of a stage's scenery that draws ground, in its model's frame, with its
    // model's identity; null when its package has no model.
    virtual const std::vector<std::array<Vector3, 3>>* groundTriangles(const StageFrame::Scenery& scenery,
                                                                       uint64_t& identity) = 0;
};

} // namespace qv
