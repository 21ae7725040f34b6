#pragma once
// The model packages' files as the host reads them: a package folder on disk, or the
// .model archive that stands for it, through the stage folders' folder source; and the
// picture reader the package readers are handed.

#include "model/model_package.h"

namespace qv {

class ArchiveCache;
struct PackageFolder;

// What stands for the folder `name`, with the archive extension ".model", the archives
// looked into kept in `archives`.
[[nodiscard]] bool resolveModelPackage(const std::string& name, ArchiveCache& archives, PackageResolution& out);

// The services the model package readers and the registry are built with; they hold the
// archives their resolutions looked into.
PackageServices modelPackageServices();

// The package folder a source resolved here reads its files through; null for another source.
const PackageFolder* packageFolderOf(const PackageSource* source);

} // namespace qv
