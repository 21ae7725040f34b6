#include "platform/os_backend.h"

#include "platform/file_links.h"

#include <atomic>
#include <charconv>
#include <string_view>

namespace qv::plat {

namespace {

// A temporary's name: the final name, this mark, the writer's process id, "-" and a count.
constexpr std::string_view temporaryMark = ".tmp-";

// Whether the text is a whole decimal number that fits 32 bits.
bool wholeNumber(std::string_view text, uint32_t& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

// The writer's process id of a temporary of stem (of any file, when stem is empty); 0 for
// a name that is no temporary.
uint32_t temporaryWriter(const std::string& name, const std::string& stem)
{
    const std::size_t mark = name.rfind(temporaryMark);
    if (mark == std::string::npos || mark == 0 || (!stem.empty() && name.compare(0, mark, stem) != 0))
        return 0;
    const std::string_view rest = std::string_view(name).substr(mark + temporaryMark.size());
    const std::size_t dash = rest.find('-');
    uint32_t writer = 0;
    uint32_t count = 0;
    if (dash == std::string_view::npos || !wholeNumber(rest.substr(0, dash), writer) ||
        !wholeNumber(rest.substr(dash + 1), count))
        return 0;
    return writer;
}

// A failure's reason names the file being written, not its passing temporary.
void nameTheFile(std::string& reason, const std::filesystem::path& temporary, const std::filesystem::path& file)
{
    const std::string passing = "\"" + temporary.string() + "\"";
    if (const std::size_t at = reason.find(passing); at != std::string::npos)
        reason.replace(at, passing.size(), "\"" + file.string() + "\"");
}

} // namespace

bool Os::writeTemporary(const std::filesystem::path& beside, std::string_view bytes, std::filesystem::path& temporary,
                        std::string& reason)
{
    // Beside the final file, so the rename never crosses file systems; the process id and a
    // counter keep writers of one file from sharing a temporary.
    static std::atomic<unsigned> counter{0};
    temporary = beside;
    temporary += std::string(temporaryMark) + std::to_string(processId()) + "-" + std::to_string(counter.fetch_add(1));
    if (writeNewFile(temporary, bytes, reason))
        return true;
    removeFile(temporary);
    nameTheFile(reason, temporary, beside);
    return false;
}

bool Os::writeFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string& reason,
                         Existing existing)
{
    // A file kept behind a link is replaced where the link leads, so the link stays: a
    // card or settings file on another drive keeps being that file.
    const std::filesystem::path target = existing == Existing::replace ? followLinks(file).path : file;
    std::filesystem::path temporary;
    if (!writeTemporary(target, bytes, temporary, reason))
        return false;
    const bool moved = existing == Existing::keep ? renameNoReplace(temporary, target, reason)
                                                  : moveFileReplace(temporary, target, reason);
    if (moved)
        return true;
    removeFile(temporary);
    nameTheFile(reason, temporary, target);
    return false;
}

uint32_t Os::removeStaleTemporaries(const std::filesystem::path& folder, const std::string& stem)
{
    std::vector<FolderEntry> entries;
    std::string reason;
    if (!listFolder(folder, entries, reason))
        return 0;
    uint32_t removed = 0;
    const uint32_t self = processId();
    for (const FolderEntry& entry : entries) {
        const uint32_t writer = entry.isFolder ? 0 : temporaryWriter(entry.name, stem);
        if (writer == 0 || writer == self || processRunning(writer))
            continue;
        removeFile(folder / entry.name);
        ++removed;
    }
    return removed;
}

bool Os::copyFileNoOverwrite(const std::filesystem::path& from, const std::filesystem::path& to, const FileCap& cap,
                             std::string& reason)
{
    std::string bytes;
    return readWholeFile(from, cap, bytes, reason) && writeFileAtomic(to, bytes, reason, Existing::keep);
}

} // namespace qv::plat
