#include "app/startup/scenery_packages.h"

namespace qv {

bool SceneryPackages::readPackage(const std::string& path, std::shared_ptr<const ModelPackage>& package,
                                  std::vector<std::string>& files, std::string& reason) const
{
    auto read = std::make_shared<ModelPackage>();
    // Scenery need not describe itself: a package without an aircraft.txt takes its glTF.
    if (!readModelPackage(path, *read, &reason, false, services_))
        return false;
    files = read->notes;
    package = std::move(read);
    return true;
}

} // namespace qv
