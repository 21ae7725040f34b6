#include "world/stage/folder_source.h"

#include "formats/zip_reader.h"
#include "platform/file_read.h"
#include "world/stage/archive_cache.h"
#include "world/stage/archive_path.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace qv {

namespace {

// A stage folder's models, pictures and tables, each far under this.
constexpr plat::FileCap folderFileCap{"a file of a stage folder", 1u << 30};

std::string slashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The file a plain folder holds under `name`; false when the name climbs out of it.
bool plainPath(const std::string& folder, const std::string& name, std::string& out)
{
    std::string inside;
    if (!normaliseArchivePath(name, inside))
        return false;
    out = inside.empty() ? folder : folder + "/" + inside;
    return true;
}

} // namespace

bool FolderSource::hasArchive() const
{
    return archive && archive->reader;
}

bool FolderSource::memberName(const std::string& name, std::string& out) const
{
    return normaliseArchivePath(prefix + name, out);
}

bool FolderSource::holds(const std::string& name) const
{
    std::error_code ec;
    std::string target;
    if (isFolder)
        return plainPath(path, name, target) && fs::is_regular_file(target, ec);
    if (!hasArchive())
        return false;
    return memberName(name, target) && archive->reader->findMember(target) != nullptr;
}

bool FolderSource::exists(const std::string& name) const
{
    std::error_code ec;
    std::string target;
    if (isFolder)
        return plainPath(path, name, target) && fs::exists(target, ec);
    if (!hasArchive() || !memberName(name, target))
        return false;
    if (target.empty() || archive->reader->findMember(target))
        return true;
    return archive->folders.count(target + "/") != 0;
}

bool FolderSource::readFile(const std::string& name, std::vector<uint8_t>& out, std::string* reason) const
{
    out.clear();
    auto fail = [&](const std::string& sentence) {
        if (reason)
            *reason = sentence;
        out.clear();
        return false;
    };
    std::string target;
    if (isFolder) {
        if (!plainPath(path, name, target))
            return fail(path + "/" + name + " is outside " + path);
        std::string why;
        if (!plat::readFileInFolder(path, target, folderFileCap, out, why))
            return fail(why);
        return true;
    }
    if (!hasArchive())
        return fail("no folder is open");
    if (!memberName(name, target))
        return fail(path + "/" + name + " is outside " + archivePath);
    if (!archive->reader->findMember(target))
        return fail("cannot read " + path + "/" + name + ": " + archivePath + " holds no " + target);
    return archive->reader->readMember(target, out, reason);
}

std::vector<std::string> FolderSource::listFiles() const
{
    std::vector<std::string> files;
    std::error_code ec;
    if (isFolder) {
        for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec))
                files.push_back(slashes(it->path().lexically_relative(path).generic_string()));
    } else if (hasArchive()) {
        for (const ZipReader::Member& member : archive->reader->members())
            if (member.name.size() > prefix.size() && member.name.compare(0, prefix.size(), prefix) == 0 &&
                member.name.back() != '/')
                files.push_back(member.name.substr(prefix.size()));
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

std::string FolderSource::describe() const
{
    return hasArchive() ? path + " (in " + archivePath + ")" : path;
}

bool resolveFolderSource(FolderSource& source, const std::string& name, const std::string& extension,
                         ArchiveCache& archives)
{
    source = FolderSource();
    fs::path folder = fs::path(slashes(name)).lexically_normal();
    if (!folder.empty() && !folder.has_filename())
        folder = folder.parent_path();
    source.path = folder.generic_string();

    std::error_code ec;
    fs::path level = folder, candidate;
    bool found = false;
    for (;;) {
        std::string component = level.filename().string();
        if (component.empty() || component == "." || component == "..")
            break;
        candidate = level.parent_path() / (component + extension);
        if (fs::is_regular_file(candidate, ec)) {
            found = true;
            break;
        }
        level = level.parent_path();
    }

    if (!found) {
        if (fs::is_directory(folder, ec)) {
            source.isFolder = true;
            return true;
        }
        source.reason = "no folder " + source.path + ", and no archive (" + extension +
                        ") stands for it or a folder above it";
        source.missing = true;
        return false;
    }

    fs::path relative = folder.lexically_relative(level);
    if (!relative.empty() && relative != ".")
        source.prefix = relative.generic_string() + "/";
    source.archivePath = candidate.generic_string();
    if (fs::is_directory(level, ec))
        source.archiveFolder = level.generic_string();
    source.archive = archives.archiveFor(source.archivePath);
    if (!source.archive->reader) {
        source.reason = source.archive->error;
        source.archive.reset();
        return false;
    }
    if (source.prefix.empty() || source.archive->folders.count(source.prefix))
        return true;
    source.reason = source.archivePath + " holds no folder " + source.prefix + " (it stands for " +
                    level.generic_string() + ")";
    source.archive.reset();
    return false;
}

bool modelPathExists(const std::string& path, ArchiveCache& archives)
{
    std::error_code ec;
    if (fs::exists(path, ec))
        return true;
    FolderSource scratch;
    return resolveFolderSource(scratch, path, ".model", archives);
}

} // namespace qv
