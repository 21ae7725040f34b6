#pragma once

// What the frame's model placement needs of the title's model registry and the model
// packages: an entry by its key with its package names, stations and leave, and a
// package's state and measures by name. The host implements it over the model packages,
// which the frame builder does not reach itself.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct CatalogueEntry {
    struct Station {
        uint16_t number = 0;
        std::string node;
        std::string entry;
    };

    std::string name;
    uint64_t key = 0;
    std::string modernPackage;
    std::string advancedPackage;
    std::vector<std::string> moreModern;
    std::vector<std::string> moreAdvanced;
    std::vector<Station> stations;
    float leaveSeconds = 0.0f; // 0: a body never starts at a station
    float reach = 0.0f;        // metres within which a station is found
};

struct CataloguePackage {
    int32_t state = 0; // 0 loading, below 0 failed, above 0 loaded
    std::string reason;
    float unitsPerMetre = 0.0f; // 0: the stage's own units
    float originMetres[3] = {};
};

class ModelCatalogue {
public:
    virtual ~ModelCatalogue() = default;
    virtual bool hasRegistry() const = 0;
    // The first entry with the key; null when none.
    virtual const CatalogueEntry* entryForKey(uint64_t key) const = 0;
    // The entry with the name; null when none.
    virtual const CatalogueEntry* entryForName(const std::string& name) const = 0;
    // The node's matrix in the package's model (4x4, column-major); false when the model
    // has no node of that name.
    virtual bool findNode(const std::string& package, const std::string& node, double matrix[16]) const = 0;
    // The package by name, asked to load when it is not yet known.
    virtual const CataloguePackage& package(const std::string& name) = 0;
    // Which of two or more candidate packages paints the object as the title drew it; the
    // previous choice (-1 none) is kept when it still fits. By default the previous one,
    // else the first.
    virtual int32_t pickScheme(const std::vector<std::string>& candidates, int32_t previous, uint32_t objectIndex);
};

// Why the named package cannot be drawn ("" when it can, with the package), in the words
// the reports print; mode names the mode for a missing name.
std::string packageStatus(ModelCatalogue& catalogue, const std::string& name, int32_t mode,
                          const CataloguePackage*& package);

// World units a metre: the package's own, else from the frame's metres a unit; 0 when
// neither says.
float unitsPerMetre(const CataloguePackage& package, float metresPerUnit);

} // namespace qv
