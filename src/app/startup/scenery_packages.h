#pragma once
// The stage folders' scenery read as model packages: the reader a stage folder's reading
// is given, so that every scenery entry gets its package and the package's notes.

#include "model/model_package.h"
#include "world/stage/stage_frame.h"

namespace qv {

class SceneryPackages : public SceneryReader {
public:
    explicit SceneryPackages(PackageServices services) : services_(std::move(services)) {}

    [[nodiscard]] bool readPackage(const std::string& path, std::shared_ptr<const ModelPackage>& package,
                                   std::vector<std::string>& files, std::string& reason) const override;

private:
    PackageServices services_;
};

} // namespace qv
