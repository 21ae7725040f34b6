#include "app/startup/title_catalogue.h"

#include "app/startup/registry_catalogue.h"
#include "app/startup/world_packages.h"
#include "core/title_module.h"
#include "platform/log.h"

namespace qv {

std::unique_ptr<RegistryCatalogue> makeTitleCatalogue(const TitleModule& title, HostWorldPackages& packages)
{
    ModelRegistry registry;
    const std::string path = title.registryPath();
    if (!path.empty() && !registry.load(path)) {
        // Its notes say why, for the reports.
        registry.entries.clear();
        logLine("objects", "the model registry %s does not read, so no object of the title is drawn as a model",
                path.c_str());
    } else if (!path.empty() && registry.entries.empty()) {
        // A file cut short may still read, as one that binds nothing.
        logLine("objects", "the model registry %s names no model, so no object of the title is drawn as a model",
                path.c_str());
    }
    for (const std::string& note : registry.notes)
        logLine("objects", "%s", note.c_str());
    return std::make_unique<RegistryCatalogue>(
        registry, [&packages](const std::string& name) { return packages.requestPackage(name); });
}

} // namespace qv
