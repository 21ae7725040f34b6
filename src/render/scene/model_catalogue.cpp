#include "render/scene/model_catalogue.h"

#include "render/scene/placement_pose.h"
#include "render/scene/smoke_trails.h"

namespace qv {

uint32_t RegistryEntry::dropsOfKind(ObjectEffect kind) const
{
    return partsOfEffect(parts, kind);
}

int32_t ModelCatalogue::pickScheme(const std::vector<std::string>&, int32_t previous, const std::vector<uint64_t>&,
                                   std::string& status)
{
    status.clear();
    return previous >= 0 ? previous : 0;
}

void ModelCatalogue::poseModel(const ModelPoseAsk&, std::vector<float>& values, ModelPoseAnswer& out)
{
    values.clear();
    out = ModelPoseAnswer{};
}

void ModelCatalogue::advanceTrails(double, const std::vector<TrailAsk>&, std::vector<SmokeTrail>& live)
{
    live.clear();
}

const ModelAssetView* ModelCatalogue::lendScenery(const std::string&, const ModelPackage*)
{
    return nullptr;
}

std::vector<std::string> ModelCatalogue::registryNotes() const
{
    return {};
}

std::vector<CataloguePackageRecord> ModelCatalogue::packageRecords() const
{
    return {};
}

size_t ModelCatalogue::entryCount() const
{
    return 0;
}

bool ModelCatalogue::pickLivery(const PaintAsk&, PaintAnswer& out)
{
    out = PaintAnswer{};
    return false;
}

void ModelCatalogue::paintFromSamples(const PaintAsk&, PaintAnswer& out)
{
    out = PaintAnswer{};
}

bool ModelCatalogue::axesGiven() const
{
    return false;
}

const ObjectAxes& ModelCatalogue::axes() const
{
    static const ObjectAxes unstated;
    return unstated;
}

const ModelAssetView* ModelCatalogue::lendAsset(const std::string&)
{
    return nullptr;
}

std::string packageStatus(ModelCatalogue& catalogue, const std::string& name, int32_t mode,
                          const CataloguePackage*& package)
{
    package = nullptr;
    if (name.empty())
        return std::string("the registry has no package for ") + objectsModeName(mode);
    const CataloguePackage& found = catalogue.packageFor(name);
    if (found.state == 0)
        return "its package is still loading";
    if (found.state < 0)
        return "its package did not load: " + found.reason;
    package = &found;
    return std::string();
}

float unitsPerMetre(const CataloguePackage& package, float metresPerUnit)
{
    if (package.unitsPerMetre > 0.0f)
        return package.unitsPerMetre;
    return metresPerUnit > 0.0f ? 1.0f / metresPerUnit : 0.0f;
}

} // namespace qv
