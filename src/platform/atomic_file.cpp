#include "platform/os_backend.h"

#include <unistd.h>

#include <atomic>

namespace qv::plat {

bool Os::writeTemporary(const std::filesystem::path& beside, std::string_view bytes,
                        std::filesystem::path& temporary, std::string& reason)
{
    // Beside the final file, so the rename never crosses file systems; the process id and a
    // counter keep writers of one file from sharing a temporary.
    static std::atomic<unsigned> counter{0};
    temporary = beside;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    if (writeNewFile(temporary, bytes, reason))
        return true;
    removeFile(temporary);
    return false;
}

bool Os::writeFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string& reason)
{
    std::filesystem::path temporary;
    if (!writeTemporary(file, bytes, temporary, reason))
        return false;
    if (moveFileReplace(temporary, file, reason))
        return true;
    removeFile(temporary);
    return false;
}

bool Os::copyFileNoOverwrite(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::string& reason)
{
    std::string bytes;
    if (!readFile(from, bytes, reason))
        return false;
    std::filesystem::path temporary;
    if (!writeTemporary(to, bytes, temporary, reason))
        return false;
    if (renameNoReplace(temporary, to, reason))
        return true;
    removeFile(temporary);
    return false;
}

} // namespace qv::plat
