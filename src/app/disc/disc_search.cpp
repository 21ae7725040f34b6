#include "app/disc/disc_search.h"

#include "base/ascii_case.h"
#include "console/disc.h"
#include "core/title_module.h"
#include "core/title_modules.h"
#include "formats/zip_reader.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace qv {

namespace {

namespace fs = std::filesystem;

constexpr int searchDepth = 3;
const char* const formatSentence = " is not supported. Use .cue and .bin format";

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A name from a cue sheet only ever names a file in the sheet's folder or under it.
bool staysInFolder(const std::string& name)
{
    const fs::path relative = fs::path(name).lexically_normal();
    return !relative.empty() && relative.is_relative() && *relative.begin() != "..";
}

// The entries of a folder; one that cannot be listed, or stops listing part way, gives
// what was read before the error.
std::vector<fs::directory_entry> folderEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
        entries.push_back(*it);
    return entries;
}

struct Remembered {
    fs::path path;
    std::string bootFile;
};

class Search {
public:
    Search(const TitleModules& titles, const DiscAcceptance& accepts, const DiscOrder& order)
        : titles(titles), accepts(accepts), order(order)
    {}

    void folder(const fs::path& folder);
    DiscSearch finish(bool acceptUnclaimed);

private:
    void cueSheet(const fs::path& sheet);
    void examineFile(const fs::path& path, bool namedByCue);
    void examineDisc(Disc& disc, const fs::path& path, const std::string& bootFile);
    void refuse(int32_t kind, const fs::path& path, const std::string& message, const std::string& detail = {})
    {
        result.refused.push_back({kind, path.lexically_normal().generic_string(), message, detail});
    }

    const TitleModules& titles;
    const DiscAcceptance& accepts;
    const DiscOrder& order;
    std::set<std::string> examined;
    Remembered unclaimed;
    DiscSearch result;
};

void Search::folder(const fs::path& folder)
{
    std::vector<fs::path> sheets, images, others;
    for (const fs::directory_entry& entry : folderEntries(folder)) {
        std::error_code error;
        if (!entry.is_regular_file(error))
            continue;
        const std::string extension = toLower(entry.path().extension().string());
        if (extension == ".cue")
            sheets.push_back(entry.path());
        else if (extension == ".bin" || extension == ".img" || extension == ".iso")
            images.push_back(entry.path());
        else
            others.push_back(entry.path());
    }
    for (auto* group : {&sheets, &images, &others})
        std::sort(group->begin(), group->end());
    for (const fs::path& sheet : sheets)
        cueSheet(sheet);
    for (const fs::path& image : images)
        examineFile(image, false);
    for (const fs::path& other : others) {
        int32_t kind = 0;
        const std::string complaint = formatComplaint(other, kind);
        if (!complaint.empty())
            refuse(kind, other, complaint);
    }
}

void Search::cueSheet(const fs::path& sheet)
{
    const std::vector<CueFile> files = cueSheetFiles(sheet);
    if (files.empty())
        return refuse(7, sheet, "The cue sheet doesn't point to a disc image");
    for (const CueFile& file : files) {
        if (!file.data)
            continue;
        std::error_code error;
        if (!staysInFolder(file.name) || !fs::is_regular_file(file.path, error))
            return refuse(7, sheet, "The cue sheet points to " + file.name + ", which is not in its folder");
        examineFile(file.path, true);
    }
}

void Search::examineFile(const fs::path& path, bool namedByCue)
{
    const fs::path normal = path.lexically_normal();
    if (!examined.insert(toLower(normal.string())).second)
        return;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(normal, error);
    if (error || status.type() != fs::file_type::regular)
        return;
    Disc disc;
    DiscProbe probe;
    probeDiscImage(probe, disc, normal, namedByCue);
    if (probe.status == DiscProbe::refused)
        refuse(probe.kind, normal, probe.message);
    else if (probe.status == DiscProbe::bootable)
        examineDisc(disc, normal, probe.bootFile);
    disc.close();
}

void Search::examineDisc(Disc& disc, const fs::path& path, const std::string& bootFile)
{
    const std::string serial = discSerial(bootFile);
    TitleModule* module = titles.titleModuleFor(serial);
    if (!module) {
        if (unclaimed.path.empty())
            unclaimed = {path, bootFile};
        return refuse(2, path, unsupportedDiscText(titles.discTitle(serial)));
    }
    const DiscFileReader readFile = [&disc](const std::string& file, std::vector<uint8_t>& bytes) {
        return disc.readFile(file, bytes);
    };
    if (accepts) {
        std::string reason, release;
        if (!accepts(bootFile, readFile, &reason, &release)) {
            if (!reason.empty())
                return refuse(1, path, unsupportedVersionText(module->titleName(), release), reason);
            return refuse(0, path, unsupportedDiscText(titles.discTitle(serial)));
        }
    }
    DiscFound found{path, bootFile, serial, {}, {}, 0};
    found.release = module->releaseName(serial, readFile, found.releaseText);
    const auto& entries = order.entries;
    const auto match = std::find(entries.begin(), entries.end(), std::make_pair(serial, found.release));
    found.order = uint64_t(match - entries.begin());
    result.found.push_back(std::move(found));
}

DiscSearch Search::finish(bool acceptUnclaimed)
{
    if (!result.found.empty()) {
        const auto taken = std::min_element(result.found.begin(), result.found.end(),
                                            [](const DiscFound& a, const DiscFound& b) { return a.order < b.order; });
        result.image = taken->path;
        result.bootFile = taken->bootFile;
        return std::move(result);
    }
    if (acceptUnclaimed && !unclaimed.path.empty()) {
        result.image = unclaimed.path;
        result.bootFile = unclaimed.bootFile;
        result.refused.clear();
        return std::move(result);
    }
    std::error_code error;
    result.folder = fs::current_path(error).lexically_normal().string();
    if (result.refused.empty()) {
        result.message = "No disc found";
        return std::move(result);
    }
    std::stable_sort(result.refused.begin(), result.refused.end(),
                     [](const DiscRefusal& a, const DiscRefusal& b) { return a.kind < b.kind; });
    std::vector<std::string> told;
    for (const DiscRefusal& refusal : result.refused)
        if (told.size() < 3 && std::find(told.begin(), told.end(), refusal.message) == told.end())
            told.push_back(refusal.message);
    result.message = told[0];
    if (told.size() > 1)
        result.details = told[1] + (told.size() > 2 ? "\n" + told[2] : "");
    return std::move(result);
}

} // namespace

DiscSearch findDiscImage(const TitleModules& titles, bool acceptUnclaimed, const DiscAcceptance& accepts,
                         const DiscOrder& order)
{
    Search search(titles, accepts, order);
    for (const fs::path& folder : discSearchFolders())
        search.folder(folder);
    return search.finish(acceptUnclaimed);
}

std::vector<fs::path> discSearchFolders()
{
    std::vector<fs::path> folders{"."};
    std::vector<fs::path> level{"."};
    for (int depth = 0; depth < searchDepth; ++depth) {
        std::vector<fs::path> next;
        for (const fs::path& parent : level) {
            std::vector<fs::path> children;
            for (const fs::directory_entry& entry : folderEntries(parent)) {
                std::error_code error;
                const std::string name = entry.path().filename().string();
                if (entry.symlink_status(error).type() == fs::file_type::directory && !startsWith(name, "."))
                    children.push_back(entry.path());
            }
            std::sort(children.begin(), children.end());
            next.insert(next.end(), children.begin(), children.end());
        }
        folders.insert(folders.end(), next.begin(), next.end());
        level = std::move(next);
    }
    return folders;
}

std::vector<CueFile> cueSheetFiles(const fs::path& cueSheet)
{
    std::vector<CueFile> files;
    if (plat::hostFileKind(cueSheet) != plat::HostFileKind::Regular)
        return files;
    std::ifstream in(cueSheet, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line.erase(0, std::min(line.find_first_not_of(" \t"), line.size()));
        if (startsWith(line, "TRACK")) {
            if (!files.empty() && line.find("AUDIO", 5) == std::string::npos)
                files.back().data = true;
        } else if (startsWith(line, "FILE")) {
            std::string name = cueFileName(std::string_view(line).substr(4));
            if (name.empty())
                continue;
            std::replace(name.begin(), name.end(), '\\', '/');
            files.push_back({cueSheet.parent_path() / fs::u8path(name), name, false});
        }
    }
    return files;
}

std::string formatComplaint(const fs::path& path, int32_t& kind)
{
    const std::string extension = toLower(path.extension().string());
    for (const char* other : {".chd", ".pbp", ".ecm", ".cso", ".mdf", ".nrg", ".cdi"})
        if (extension == other) {
            kind = 8;
            return extension + formatSentence;
        }
    kind = 10;
    if (extension == ".7z" || extension == ".rar")
        return extension + formatSentence;
    if (extension != ".zip")
        return {};
    ZipReader archive;
    if (!archive.readDirectory(path.string(), nullptr, true))
        return {};
    for (const ZipReader::Member& member : archive.members()) {
        const std::string name = toLower(member.name);
        if (name.size() > 4)
            for (const char* image : {".cue", ".bin", ".img", ".iso", ".chd"})
                if (endsWith(name, image))
                    return extension + formatSentence;
    }
    return {};
}

std::string indentLines(const std::string& text)
{
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            out += "\n      " + text.substr(start, end - start);
        start = end + 1;
    }
    return out;
}

std::string DiscSearch::describe() const
{
    if (refused.empty())
        return message + " in " + folder + " or the folders under it";
    std::string text = "no disc to boot in " + folder + ":";
    for (const DiscRefusal& refusal : refused)
        text += "\n  " + refusal.path + ": " + refusal.message + indentLines(refusal.detail);
    return text;
}

std::string DiscSearch::listFound() const
{
    std::string text;
    for (const DiscFound& entry : found) {
        text += (entry.path == image ? "  booting " : "  found   ") + entry.path.string() + "  (" + entry.serial;
        if (!entry.releaseText.empty())
            text += ", " + entry.releaseText;
        text += ")\n";
    }
    return text;
}

} // namespace qv
