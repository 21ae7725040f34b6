#pragma once

// A model package read whole: what stood for it, its aircraft.txt, the drawable model with
// its livery sheets, and every complaint as a sentence: notes on how it was read, problems
// with what of it does not fit its model.

#include "model/aircraft_description.h"
#include "model/model_asset.h"
#include "model/package_source.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

struct ModelPackage {
    std::string name;
    bool found = false; // the name itself resolved to a folder or an archive
    std::string archivePath;
    std::string shadowedFolder; // a folder on disk the archive stands for
    std::shared_ptr<ModelAsset> asset;
    AircraftDescription description;
    bool hasDescription = false;
    std::vector<std::string> notes;
    std::vector<std::string> problems;
};

// What the package reader is given by the owner of the model packages: how a folder name
// resolves (a folder, or the .model archive that stands for it), and the picture reader
// for the console palettes' index images.
struct PackageServices {
    ResolvePackage resolve;
    gltf::DecodePng decodePng;
};

// Reads the package `name` into package. With descriptionRequired the package must hold an
// aircraft.txt; without, a package without one uses its first top-level glTF, and the name
// may be a model file's path. False with the reason (when given) and the package partly filled.
[[nodiscard]] bool readModelPackage(const std::string& name, ModelPackage& package, std::string* reason,
                                    bool descriptionRequired, const PackageServices& services);

} // namespace qv
