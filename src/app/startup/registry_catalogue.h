#pragma once

// The frame's model placement over the title's model registry and the model packages: the
// registry's entries as the frame builder reads them, and each package's state, measures
// and nodes, asked of the package registry once and then held here.

#include "app/startup/lent_model_asset.h"
#include "model/model_packages.h"
#include "model/model_registry.h"
#include "model/trail_set.h"
#include "render/model_catalogue.h"
#include "render/placement_pose.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class RegistryCatalogue final : public ModelCatalogue {
public:
    // The package registry's entry by name; its loading starts when it is new.
    using Request = std::function<ModelPackages::Entry(const std::string& name)>;

    RegistryCatalogue(const ModelRegistry& registry, Request request);
    // Its trail set lays through its own particle maker.
    RegistryCatalogue(const RegistryCatalogue&) = delete;
    RegistryCatalogue& operator=(const RegistryCatalogue&) = delete;

    bool hasRegistry() const override { return registryLoaded; }
    size_t entryCount() const override { return entries.size(); }
    const CatalogueEntry* entryForKey(uint64_t key) const override;
    const CatalogueEntry* entryForName(const std::string& name) const override;
    bool findNode(const std::string& package, const std::string& node, double matrix[16]) const override;
    const CataloguePackage& package(const std::string& name) override;
    // Among the candidates whose packages have loaded, the scheme whose palettes hold every
    // palette the object's draws were read through.
    int32_t pickScheme(const std::vector<std::string>& candidates, int32_t previous,
                       const std::vector<uint64_t>& sampled, std::string& status) override;
    // Poses by the package's controls, drives and levels, and lights by the title's GTE
    // light; its motors are the model's emitters.
    void poseModel(const ModelPoseAsk& ask, std::vector<float>& values, ModelPoseAnswer& out) override;
    // The trails kept across frames, laid by the packages' motors.
    void advanceTrails(double seconds, const std::vector<TrailAsk>& asks, std::vector<LiveTrail>& live) override;
    // A loaded package's model, viewed once and lent while the package holds that model.
    const ModelAssetView* lendAsset(const std::string& package) override;

    bool axesGiven() const override { return axesStated; }
    const ObjectAxes& axes() const override { return objectAxes; }

private:
    // Lays each puff and wisp at the middle of its motor's size and life ranges.
    class MotorParticles final : public TrailEmitters {
    public:
        void puff(Trail& trail, const AircraftDescription::Motor* motor, const double position[3], double time,
                  double pathDistance, float intensity) override;
        void wisp(Trail& trail, const AircraftDescription::Motor* motor, const double position[3], double time,
                  double pathDistance, float intensity) override;
    };

    bool registryLoaded = false;
    ModelRegistry::Axes registryAxes;
    std::vector<ModelRegistry::Entry> registryEntries;
    MotorParticles particles;
    TrailSet trailSet{particles};
    bool axesStated = false;
    ObjectAxes objectAxes;
    std::vector<CatalogueEntry> entries;
    Request request;
    std::map<std::string, ModelPackages::Entry> asked;
    std::map<std::string, CataloguePackage> answers;
    std::map<std::string, std::unique_ptr<LentModelAsset>> lent;
};

} // namespace qv
