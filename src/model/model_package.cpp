#include "model/model_package.h"

#include "base/model_file_names.h"

#include <filesystem>

namespace qv {

namespace {

// The model file to load: inside the package, or a path on disk.
struct ModelFile {
    std::string name;
    bool fromDisk = false;
};

// The first file at the package's top that is a glTF or GLB model.
bool firstTopModel(const PackageSource& source, std::string& out)
{
    for (const std::string& file : source.listFiles())
        if (file.find('/') == std::string::npos && isGltfFileName(file)) {
            out = file;
            return true;
        }
    return false;
}

void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

// Settles the package's source and its model file; false with the reason given.
bool findModel(const std::string& name, ModelPackage& package, std::string* reason, bool descriptionRequired,
               const PackageServices& services, std::shared_ptr<const PackageSource>& source, ModelFile& model)
{
    PackageResolution first;
    if (services.resolve && services.resolve(name, first) && first.source) {
        package.found = true;
        source = first.source;
        if (descriptionRequired || source->holds("aircraft.txt")) {
            if (!readAircraftTxt(package.description, source, reason))
                return false;
            package.hasDescription = true;
            model.name = package.description.gltf;
            model.fromDisk = !source->holds(model.name);
            return true;
        }
        if (!firstTopModel(*source, model.name)) {
            setReason(reason, source->describe() + ": neither an aircraft.txt nor a glTF in it");
            return false;
        }
        return true;
    }
    if (descriptionRequired) {
        setReason(reason, first.missing ? "no aircraft.txt in " + name + " (" + first.reason + ")" : first.reason);
        return false;
    }
    // The name may be a model file's path: its folder is the package.
    const std::filesystem::path path = std::filesystem::path(name).lexically_normal();
    const std::string file = path.filename().string();
    if (!isGltfFileName(file)) {
        setReason(reason, first.reason);
        return false;
    }
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    PackageResolution second;
    if (services.resolve && services.resolve(folder, second) && second.source && second.source->holds(file)) {
        source = second.source;
        model.name = file;
        return true;
    }
    const bool open = second.source && second.source->isOpen();
    setReason(reason, "cannot read " + name + (open ? std::string() : ": " + second.reason));
    return false;
}

} // namespace

bool readModelPackage(const std::string& name, ModelPackage& package, std::string* reason, bool descriptionRequired,
                      const PackageServices& services)
{
    package = ModelPackage();
    package.name = name;
    std::shared_ptr<const PackageSource> source;
    ModelFile file;
    if (!findModel(name, package, reason, descriptionRequired, services, source, file))
        return false;
    package.archivePath = source->archivePath();
    package.shadowedFolder = source->archiveFolder();
    if (!package.archivePath.empty())
        package.notes.push_back("read from " + package.archivePath);
    if (!package.shadowedFolder.empty())
        package.notes.push_back("the folder " + package.shadowedFolder + " is not read: " + package.archivePath +
                                " stands for it (tools/modelpack)");

    auto asset = std::make_shared<ModelAsset>();
    gltf::Asset loaded;
    gltf::LoadOptions options;
    options.readImages = true;
    options.keepEncodedImages = true;
    options.makeTangents = true;
    options.decodePng = services.decodePng;
    if (file.fromDisk) {
        // The description named a model its package does not hold: say where the name came from.
        if (!gltf::loadFile(file.name, loaded, reason, options)) {
            if (reason)
                *reason += " (the model its aircraft.txt names, not in the package)";
            return false;
        }
    } else {
        // The callback holds its own reference to the source, so it stays valid after the
        // reading returns.
        gltf::ReadFile readFile = [source](const std::string& member, std::vector<uint8_t>& bytes, std::string* why) {
            return source->readFile(member, bytes, why);
        };
        if (!gltf::load(file.name, readFile, loaded, reason, options, source->path() + "/" + file.name))
            return false;
    }
    if (!buildModelAsset(loaded, *asset, services.decodePng, reason))
        return false;

    const AircraftDescription* description = package.hasDescription ? &package.description : nullptr;
    if (description) {
        for (const auto& livery : description->liveries) {
            if (livery.isFolder)
                continue;
            std::vector<uint8_t> bytes;
            std::string why;
            if (!source->readPackageFile(livery.path, bytes, &why) ||
                !readPackageImage(*asset, livery.name, source->pathOf(livery.path), std::move(bytes), &why)) {
                const std::string sentence = "livery " + livery.name + ": " + why;
                package.notes.push_back(sentence);
                package.problems.push_back(sentence);
            }
        }
        std::string why;
        if (!description->decalLayer.empty() && !asset->bindDecalLayer(description->decalLayer, &why)) {
            if (asset->liverySheets.empty()) {
                package.notes.push_back(why);
            } else {
                asset->decalFromSheets = true;
                package.notes.push_back(why +
                                        " - the layer is drawn from the livery sheets alone (UV1, untransformed)");
            }
        }
    }
    for (std::string& sentence : checkPackageBinding(description, *asset))
        package.problems.push_back(std::move(sentence));
    package.asset = std::move(asset);
    return true;
}

} // namespace qv
