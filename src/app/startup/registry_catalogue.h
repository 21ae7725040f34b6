#pragma once

// The frame's model placement over the title's model registry and the model packages: the
// registry's entries as the frame builder reads them, and each package's state, measures
// and nodes, asked of the package registry once and then held here; the packages' models,
// the scenery's and the objects' paints as the renderers read them; and what the reports
// say of the registry's notes and the packages asked.

#include "app/startup/lent_model_asset.h"
#include "app/startup/lent_paints.h"
#include "app/startup/livery_picker.h"
#include "app/startup/model_paints.h"
#include "app/startup/trail_particles.h"
#include "model/model_packages.h"
#include "model/model_registry.h"
#include "model/trail_set.h"
#include "render/model_pass/model_package_views.h"
#include "render/scene/model_catalogue.h"
#include "render/scene/placement_pose.h"
#include "world/bake/cache_folder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class RegistryCatalogue final : public ModelCatalogue, public ModelPackageViews {
public:
    // The package registry's entry by name; its loading starts when it is new.
    using Request = std::function<ModelPackages::Entry(const std::string& name)>;

    RegistryCatalogue(const ModelRegistry& registry, Request request);
    // Its trail set lays through its own particle maker.
    RegistryCatalogue(const RegistryCatalogue&) = delete;
    RegistryCatalogue& operator=(const RegistryCatalogue&) = delete;

    bool hasRegistry() const override { return registryLoaded; }
    size_t entryCount() const override { return entries.size(); }
    const RegistryEntry* entryForKey(uint64_t key) const override;
    const RegistryEntry* entryForName(const std::string& name) const override;
    bool findNode(const std::string& package, const std::string& node, double matrix[16]) const override;
    const CataloguePackage& packageFor(const std::string& name) override;
    // Among the candidates whose packages have loaded, the scheme whose palettes hold every
    // palette the object's draws were read through.
    int32_t pickScheme(const std::vector<std::string>& candidates, int32_t previous,
                       const std::vector<uint64_t>& sampled, std::string& status) override;
    // Poses by the package's controls, drives and levels, and lights by the title's GTE
    // light; its motors are the model's emitters.
    void poseModel(const ModelPoseAsk& ask, std::vector<float>& values, ModelPoseAnswer& out) override;
    // The trails kept across frames, laid by the packages' motors.
    void advanceTrails(double seconds, const std::vector<TrailAsk>& asks, std::vector<SmokeTrail>& live) override;
    // A loaded package's model, viewed once and lent while the package holds that model.
    const ModelAssetView* lendAsset(const std::string& package) override;
    // The scenery's model the stage read, viewed once and lent while the path keeps it.
    const ModelAssetView* lendScenery(const std::string& path, const ModelPackage* package) override;
    // The model of a package handed to the renderers, viewed once and lent while the
    // catalogue lives.
    const ModelAssetView* assetOf(const ModelPackage& package) const override;
    // The livery the title names, or the one whose palettes hold what the object sampled in
    // the frame's video memory, read once on a worker; the package's livery index with it.
    bool pickLivery(const PaintAsk& ask, PaintAnswer& out) override;
    // The paint made from the palettes the object sampled, over the package's own colours.
    void paintFromSamples(const PaintAsk& ask, PaintAnswer& out) override;
    std::vector<std::string> registryNotes() const override { return notes; }
    std::vector<CataloguePackageRecord> packageRecords() const override;

    bool axesGiven() const override { return axesStated; }
    const ObjectAxes& axes() const override { return objectAxes; }

private:
    // A held package's entry when it has loaded with its model; null otherwise.
    const ModelPackages::Package* loadedPackage(const std::string& name) const;

    bool registryLoaded = false;
    std::vector<std::string> notes;
    ModelRegistry::Axes registryAxes;
    std::vector<ModelRegistry::Entry> registryEntries;
    TrailParticles particles;
    TrailSet trailSet{particles};
    bool axesStated = false;
    ObjectAxes objectAxes;
    std::vector<RegistryEntry> entries;
    Request request;
    std::map<std::string, ModelPackages::Entry> asked;
    std::map<std::string, CataloguePackage> answers;
    std::map<std::string, std::unique_ptr<LentModelAsset>> lent;
    std::map<std::string, std::unique_ptr<LentModelAsset>> scenery;
    // By the model's serial; lent through a const reader, so kept as it lends.
    mutable std::map<uint64_t, std::unique_ptr<LentModelAsset>> handed;
    // The models' prepared pictures, one set a model for all its views, kept in the model
    // cache between runs.
    mutable LentTextureStore textures{cacheFolderOrNone("model-cache", "models").string()};
    LentPaints paintViews;
    // Without a cache folder the paints' textures are made anew each run. Last: their
    // workers are joined before the packages they read go.
    LiveryPicker liveries{""};
    ModelPaints paints{""};
};

} // namespace qv
