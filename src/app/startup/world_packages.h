#pragma once

// The model packages and the title's model registry as the host world reaches them: the
// world asks by name and gets the package's loading state, its description's units and
// origin, and its model's geometry for resting bodies and for the drawn ground.

#include "app/startup/livery_picker.h"
#include "app/startup/model_paints.h"
#include "model/model_packages.h"
#include "world/host/world_package_access.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv {

struct ModelAsset;

// A model's vertices by node, drawn at the finest level or at every level, each placed by
// its node's matrix at rest.
BodyMesh bodyMeshOf(const ModelAsset& model);
// The model's triangles at the finest level or at every level, placed the same way; index
// groups that reach past the vertices are dropped, and a trailing one or two indices ignored.
std::vector<std::array<Vector3, 3>> groundTrianglesOf(const ModelAsset& model);

class HostWorldPackages final : public WorldPackages {
public:
    explicit HostWorldPackages(PackageServices services) : packages_(std::move(services)) {}

    std::shared_ptr<WorldPackage> request(const std::string& name) override;
    std::shared_ptr<WorldPackage> requestQueued(const std::string& name) override;
    std::vector<std::shared_ptr<const ModelPackage>> takeFinished() override;
    [[nodiscard]] bool readRegistry(const std::string& path, WorldRegistry& registry, std::string& reason) override;
    const std::vector<std::array<Vector3, 3>>* groundTriangles(const StageFrame::Scenery& scenery,
                                                               uint64_t& identity) override;

    // The package registry's entry by name, its loading started when it is new: what the
    // renderers' catalogue of the title's objects holds.
    ModelPackages::Entry requestPackage(const std::string& name) { return packages_.request(name); }
    // The geometry of a loaded model, worked out once; used on the main thread only.
    const BodyMesh& meshOf(const std::shared_ptr<const ModelAsset>& model);
    // A loaded package's controls and parameter drives, made once.
    const PackageControls& controlsOf(const ModelPackages::Package& package);
    // Its lamps as the world lights them, made once.
    const std::vector<PackageLamp>& lampsOf(const ModelPackages::Package& package);
    // Its model's streak and flare sets as the world draws them, made once.
    const std::pair<std::vector<PackageStreakSet>, std::vector<PackageFlareSet>>&
    streaksOf(const ModelPackages::Package& package);
    // A loaded package as the renderers take it, made once.
    std::shared_ptr<const ModelPackage> drawableOf(const ModelPackages::Package& package);
    // A loaded package's livery for a body, and the paint of the palettes the body sampled.
    [[nodiscard]] bool pickLivery(const ModelPackages::Package& package, const BodyPaintAsk& ask,
                                  std::shared_ptr<const ModelPaint>& paint, std::string& status);
    std::shared_ptr<const ModelPaint> updatePaint(const ModelPackages::Package& package, const BodyPaintAsk& ask,
                                                  std::string& status);
    // Starts reading the package's livery of that name; false when it has none of that name.
    [[nodiscard]] bool prepareLivery(const ModelPackages::Package& package, const std::string& livery, double clock);

private:
    std::shared_ptr<WorldPackage> view(ModelPackages::Entry entry);

    ModelPackages packages_;
    // The entries already looked at by takeFinished; held, so that an address is never reused.
    std::set<ModelPackages::Entry> finished_;
    // Keyed by the model's serial; the model is held so that the serial is never reused.
    std::map<uint64_t, std::pair<std::shared_ptr<const ModelAsset>, BodyMesh>> meshes_;
    std::map<uint64_t, std::shared_ptr<const ModelPackage>> drawables_;
    std::map<uint64_t, PackageControls> controls_;
    std::map<uint64_t, std::vector<PackageLamp>> lamps_;
    std::map<uint64_t, std::pair<std::vector<PackageStreakSet>, std::vector<PackageFlareSet>>> streaks_;
    std::map<uint64_t, std::pair<std::shared_ptr<const ModelAsset>, std::vector<std::array<Vector3, 3>>>> grounds_;
    // Without a cache folder the paints' textures are made anew each run.
    LiveryPicker liveries_{""};
    ModelPaints paints_{""};
};

} // namespace qv
