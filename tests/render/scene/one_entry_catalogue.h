#pragma once
// A model registry of one entry, for the tests that place one title object or body: the
// entry by its key and name, one loaded package at one unit a metre, axes stated and no
// named nodes. Each test's catalogue adds what its entry's package lends.

#include "render/scene/model_catalogue.h"

#include <cstdint>
#include <string>

namespace qv::test {

// The camera turned about y: it looks down the world's -z.
inline constexpr float turnedCamera[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};

class OneEntryCatalogue : public ModelCatalogue {
public:
    OneEntryCatalogue(const std::string& name, uint64_t key, const std::string& package)
    {
        entry.name = name;
        entry.key = key;
        entry.modernPackage = package;
        loaded.state = 1;
        loaded.unitsPerMetre = 1.0f;
    }

    bool hasRegistry() const override { return true; }
    bool axesGiven() const override { return true; }
    const RegistryEntry* entryForKey(uint64_t key) const override { return key == entry.key ? &entry : nullptr; }
    const RegistryEntry* entryForName(const std::string& name) const override
    {
        return name == entry.name ? &entry : nullptr;
    }
    bool findNode(const std::string&, const std::string&, double[16]) const override { return false; }
    const CataloguePackage& packageFor(const std::string&) override { return loaded; }

    RegistryEntry entry;
    CataloguePackage loaded;
};

} // namespace qv::test
