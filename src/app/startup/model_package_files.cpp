#include "app/startup/model_package_files.h"

#include "formats/png_reader.h"
#include "world/stage/archive_cache.h"
#include "world/stage/folder_source.h"
#include "world/stage/package_folder.h"

#include <cstring>

namespace qv {

namespace {

// A resolved folder source with the package folder's disk reads beside it. Names that
// climb out of the package are refused by both, for a plain folder as for an archive.
class FolderPackageSource : public PackageSource {
public:
    explicit FolderPackageSource(const FolderSource& source)
    {
        folder_.base = source.path;
        folder_.source = source;
    }

    const std::string& path() const override { return folder_.source.path; }
    const std::string& archivePath() const override { return folder_.source.archivePath; }
    const std::string& archiveFolder() const override { return folder_.source.archiveFolder; }
    bool isOpen() const override { return folder_.source.usable(); }
    bool holds(const std::string& name) const override { return folder_.source.holds(name); }
    bool readFile(const std::string& name, std::vector<uint8_t>& out, std::string* reason) const override
    {
        return folder_.source.readFile(name, out, reason);
    }
    std::vector<std::string> listFiles() const override { return folder_.source.listFiles(); }
    std::string describe() const override { return folder_.source.describe(); }
    bool readPackageFile(const std::string& name, std::vector<uint8_t>& out, std::string* reason) const override
    {
        return folder_.readFile(name, out, reason);
    }
    std::string pathOf(const std::string& name) const override { return folder_.pathOf(name); }
    const PackageFolder& folder() const { return folder_; }

private:
    PackageFolder folder_;
};

bool decodePackagePng(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<uint32_t>& pixels,
                      int32_t& width, int32_t& height, std::string& reason)
{
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    if (!readPng(bytes, name, rgba, w, h, &reason))
        return false;
    pixels.resize(rgba.size() / 4);
    std::memcpy(pixels.data(), rgba.data(), pixels.size() * 4);
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

} // namespace

bool resolveModelPackage(const std::string& name, ArchiveCache& archives, PackageResolution& out)
{
    out = PackageResolution();
    FolderSource source;
    const bool usable = resolveFolderSource(source, name, ".model", archives);
    out.missing = source.missing;
    out.reason = source.reason;
    // A source that is not usable is still handed back, so the reader can say it is not open.
    out.source = std::make_shared<FolderPackageSource>(source);
    return usable;
}

const PackageFolder* packageFolderOf(const PackageSource* source)
{
    const auto* folder = dynamic_cast<const FolderPackageSource*>(source);
    return folder ? &folder->folder() : nullptr;
}

PackageServices modelPackageServices()
{
    PackageServices services;
    auto archives = std::make_shared<ArchiveCache>();
    services.resolve = [archives](const std::string& name, PackageResolution& out) {
        return resolveModelPackage(name, *archives, out);
    };
    services.decodePng = decodePackagePng;
    return services;
}

} // namespace qv
