#pragma once

// A model registry and its packages built in code, for the placement tests: entries by key
// with their packages, leave times and reaches, and packages loaded, loading or failed.

#include "core/title_world.h"
#include "render/model_pass/model_frame_views.h"
#include "render/scene/model_catalogue.h"
#include "render/scene/smoke_trails.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv::test {

// A registry and its packages built in code; a package may name the level its models draw
// and its emitters, and every trail asked for lives one frame with one puff.
class CodeCatalogue : public ModelCatalogue {
public:
    CodeCatalogue()
    {
        add("rover", 0x10, "rover_pkg", 2.0f, 5.0f).advancedPackage = "rover_hd";
        add("tug", 0x20, "tug_pkg", 0.0f, 5.0f);
        add("ghost", 0x30, "", 0.0f, 0.0f);
        add("slow", 0x40, "slow_pkg", 0.0f, 0.0f);
        add("broken", 0x50, "broken_pkg", 0.0f, 0.0f);
        add("stage", 0x60, "stage_pkg", 0.0f, 0.0f);
        add("rover_red", 0x11, "", 0.0f, 0.0f).advancedPackage = "rover_red_hd";
        add("trio", 0x70, "trio_a", 0.0f, 0.0f).moreModern = {"trio_b", "trio_c"};
        CataloguePackage rover;
        rover.state = 1;
        rover.unitsPerMetre = 2.0f;
        rover.originMetres[2] = 0.5f;
        packages["rover_pkg"] = rover;
        packages["rover_hd"] = rover;
        packages["rover_red_hd"] = rover;
        packages["tug_pkg"] = rover;
        packages["slow_pkg"].state = 0;
        packages["broken_pkg"].state = -1;
        packages["broken_pkg"].reason = "the glTF has no scene";
        packages["stage_pkg"].state = 1;
        packages["trio_a"] = rover;
    }
    RegistryEntry& add(const char* name, uint64_t key, const char* modern, float leave, float reach)
    {
        RegistryEntry& entry = entries.emplace_back();
        entry.name = name;
        entry.key = key;
        entry.modernPackage = modern;
        entry.leaveSeconds = leave;
        entry.reach = reach;
        return entry;
    }
    bool hasRegistry() const override { return registry; }
    const RegistryEntry* entryForKey(uint64_t key) const override
    {
        for (const RegistryEntry& entry : entries)
            if (registry && entry.key == key)
                return &entry;
        return nullptr;
    }
    const RegistryEntry* entryForName(const std::string& name) const override
    {
        for (const RegistryEntry& entry : entries)
            if (registry && entry.name == name)
                return &entry;
        return nullptr;
    }
    bool findNode(const std::string& package, const std::string& node, double matrix[16]) const override
    {
        const auto it = nodes.find(package + "/" + node);
        if (it == nodes.end())
            return false;
        std::copy(it->second.begin(), it->second.end(), matrix);
        return true;
    }
    const CataloguePackage& packageFor(const std::string& name) override { return packages[name]; }
    // The scheme chosen when there is no previous choice: the preferred candidate.
    int32_t pickScheme(const std::vector<std::string>& candidates, int32_t previous,
                       const std::vector<uint64_t>& sampled, std::string& status) override
    {
        schemesAsked.push_back(candidates);
        palettesSampled.push_back(sampled);
        status = "chosen by code";
        return previous >= 0 ? previous : preferred;
    }

    void poseModel(const ModelPoseAsk& ask, std::vector<float>& values, ModelPoseAnswer& out) override
    {
        values.clear();
        out = ModelPoseAnswer{};
        out.level = levels.count(ask.package) ? levels[ask.package] : 0;
        out.shadowLevel = shadowLevels.count(ask.package) ? shadowLevels[ask.package] : -1;
        out.emitters = emitters[ask.package];
        out.exhausts = exhausts.count(ask.package) != 0;
        out.filler = filler;
        poses.push_back(ask);
    }
    void advanceTrails(double seconds, const std::vector<TrailAsk>& asks, std::vector<SmokeTrail>& live) override
    {
        live.clear();
        for (const TrailAsk& ask : asks) {
            SmokeTrail& trail = live.emplace_back();
            trail.key = ask.key;
            SmokePuff& puff = trail.emitter.puffs.emplace_back();
            std::copy_n(ask.position, 3, puff.start);
            puff.birth = seconds;
        }
    }

    // A livery is worn when the title names one: "the livery NAME"; otherwise the sampled
    // windows paint it: "painted from N windows". Each ask is kept with its windows.
    bool pickLivery(const PaintAsk& ask, PaintAnswer& out) override
    {
        out = PaintAnswer{};
        paintAsks.push_back(ask);
        paintSamples.push_back(ask.sampled ? *ask.sampled : std::vector<PaintArea>{});
        if (ask.livery.empty()) {
            out.status = "no livery named";
            return false;
        }
        out.paint = livery;
        out.livery = 1;
        out.status = "the livery " + ask.livery;
        return true;
    }
    void paintFromSamples(const PaintAsk& ask, PaintAnswer& out) override
    {
        out = PaintAnswer{};
        out.paint = painted;
        out.status = "painted from " + std::to_string(ask.sampled ? ask.sampled->size() : 0) + " windows";
    }

    bool registry = true;
    std::shared_ptr<ModelPaintView> livery = std::make_shared<ModelPaintView>();
    std::shared_ptr<ModelPaintView> painted = std::make_shared<ModelPaintView>();
    std::vector<PaintAsk> paintAsks;
    std::vector<std::vector<PaintArea>> paintSamples;
    std::map<std::string, int32_t> levels;
    std::map<std::string, int32_t> shadowLevels; // the packages' levels for shadows and reflections
    std::map<std::string, std::vector<ModelEmitter>> emitters;
    std::set<std::string> exhausts;                // packages whose models have exhaust jets
    std::shared_ptr<const ModelDrawFiller> filler; // every posed model's
    std::vector<ModelPoseAsk> poses;
    std::vector<RegistryEntry> entries;
    std::map<std::string, CataloguePackage> packages;
    std::map<std::string, std::array<double, 16>> nodes; // "package/node"
    int32_t preferred = 0;
    std::vector<std::vector<std::string>> schemesAsked;
    std::vector<std::vector<uint64_t>> palettesSampled;
};

} // namespace qv::test
