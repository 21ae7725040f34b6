#pragma once

// The model packages and the title's model registry as the host world reaches them: the
// world asks by name and gets the package's loading state, its description's units and
// origin, and its model's geometry for resting bodies and for the drawn ground.

#include "model/model_packages.h"
#include "render/world/world_packages.h"

#include <map>
#include <memory>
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
    [[nodiscard]] bool readRegistry(const std::string& path, WorldRegistry& registry, std::string& reason) override;
    const std::vector<std::array<Vector3, 3>>* groundTriangles(const StageFrame::Scenery& scenery,
                                                               uint64_t& identity) override;

    // The geometry of a loaded model, worked out once; used on the main thread only.
    const BodyMesh& meshOf(const std::shared_ptr<const ModelAsset>& model);
    // A loaded package's controls and parameter drives, made once.
    const PackageControls& controlsOf(const ModelPackages::Package& package);
    // A loaded package as the renderers take it, made once.
    std::shared_ptr<const ModelPackage> drawableOf(const ModelPackages::Package& package);

private:
    std::shared_ptr<WorldPackage> view(ModelPackages::Entry entry);

    ModelPackages packages_;
    // Keyed by the model's serial; the model is held so that the serial is never reused.
    std::map<uint64_t, std::pair<std::shared_ptr<const ModelAsset>, BodyMesh>> meshes_;
    std::map<uint64_t, std::shared_ptr<const ModelPackage>> drawables_;
    std::map<uint64_t, PackageControls> controls_;
    std::map<uint64_t, std::pair<std::shared_ptr<const ModelAsset>, std::vector<std::array<Vector3, 3>>>> grounds_;
};

} // namespace qv
