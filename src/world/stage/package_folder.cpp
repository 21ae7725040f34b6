#include "world/stage/package_folder.h"

#include "platform/file_read.h"
#include "world/stage/archive_path.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace qv {

namespace {

// A model package's meshes and textures, each far under this.
constexpr plat::FileCap packageFileCap{"a file of a model package", 1u << 30};

// Whether `path`, taken lexically, lies inside `folder`.
bool liesInside(const fs::path& path, const fs::path& folder)
{
    fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    if (relative.empty())
        return false;
    auto first = *relative.begin();
    return first != ".." && first != ".";
}

} // namespace

bool PackageFolder::readFile(const std::string& name, std::vector<uint8_t>& out, std::string* reason) const
{
    if (source.usable() && source.holds(name))
        return source.readFile(name, out, reason);
    out.clear();
    // A path given whole is read from disk only when it lies inside the package, so a
    // package's files cannot reach elsewhere on the machine.
    std::string why;
    if (base.empty() || !liesInside(fs::path(name), fs::path(base))) {
        why = "cannot read " + name + " (not in " + source.describe() + ")";
    } else if (plat::readFileInFolder(base, name, packageFileCap, out, why)) {
        return true;
    }
    out.clear();
    if (reason)
        *reason = why;
    return false;
}

std::string PackageFolder::pathOf(const std::string& name) const
{
    std::string inside;
    if (name.empty() || !source.usable() || !source.exists(name) || !normaliseArchivePath(name, inside))
        return name;
    fs::path joined = inside.empty() ? fs::path(base) : fs::path(base) / inside;
    return joined.lexically_normal().string();
}

} // namespace qv
