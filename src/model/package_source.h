#pragma once

// What stands for a model package's folder: the folder on disk, or an archive that stands
// for it. The package readers reach its files only through this; the owner of the model
// packages supplies it (the stage folders' folder source).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class PackageSource {
public:
    virtual ~PackageSource() = default;

    // The folder's path; the archive that stands for it, empty for a plain folder; a folder
    // on disk the archive stands for, empty when there is none.
    virtual const std::string& path() const = 0;
    virtual const std::string& archivePath() const = 0;
    virtual const std::string& archiveFolder() const = 0;

    // A folder or an archive is in use.
    virtual bool isOpen() const = 0;
    // A regular file of the folder, or a member of the archive; names that climb out of the
    // package are not held.
    virtual bool holds(const std::string& name) const = 0;
    // The whole file in `out`, or false with a reason (when one is given) and `out` empty.
    [[nodiscard]] virtual bool readFile(const std::string& name, std::vector<uint8_t>& out,
                                        std::string* reason) const = 0;
    // Every regular file below the folder, "/" separated, sorted byte-wise, once each.
    virtual std::vector<std::string> listFiles() const = 0;
    // The path, and " (in " ARCHIVE ")" when an archive stands for it.
    virtual std::string describe() const = 0;

    // A file the package holds, else a path on disk that lies inside the package's folder.
    [[nodiscard]] virtual bool readPackageFile(const std::string& name, std::vector<uint8_t>& out,
                                               std::string* reason) const = 0;
    // The normalised path of a name under the package's folder, for messages.
    virtual std::string pathOf(const std::string& name) const = 0;
};

// What stands for the folder `name`: an archive NAME.model (beside it or beside a folder
// above it) or the folder. False when nothing usable does, with `missing` set when neither
// a folder nor an archive is there, and the reason in words.
struct PackageResolution {
    std::shared_ptr<const PackageSource> source;
    bool missing = false;
    std::string reason;
};
using ResolvePackage = std::function<bool(const std::string& name, PackageResolution& out)>;

} // namespace qv
