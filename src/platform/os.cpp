#include "platform/linux_os.h"
#include "platform/os_backend.h"

#include <atomic>

namespace qv::plat {

namespace {

std::atomic<Os*> installed{nullptr};

} // namespace

Os& currentOs()
{
    if (Os* os = installed.load(std::memory_order_acquire))
        return *os;
    static LinuxOs native;
    return native;
}

Os* installOs(Os* os)
{
    return installed.exchange(os, std::memory_order_acq_rel);
}

bool programPath(std::filesystem::path& out, std::string& reason)
{
    return currentOs().programPath(out, reason);
}

bool userFolderRoot(std::filesystem::path& out, std::string& reason)
{
    return currentOs().userFolderRoot(out, reason);
}

bool cacheFolder(std::filesystem::path& out, std::string& reason)
{
    return currentOs().cacheFolder(out, reason);
}

bool writeFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string& reason, Existing existing)
{
    return currentOs().writeFileAtomic(file, bytes, reason, existing);
}

bool copyFileNoOverwrite(const std::filesystem::path& from, const std::filesystem::path& to, const FileCap& cap,
                         std::string& reason)
{
    return currentOs().copyFileNoOverwrite(from, to, cap, reason);
}

uint32_t removeStaleTemporaries(const std::filesystem::path& folder, const std::string& stem)
{
    return currentOs().removeStaleTemporaries(folder, stem);
}

bool moveFileReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason)
{
    return currentOs().moveFileReplace(from, to, reason);
}

bool openStream(std::fstream& stream, const std::filesystem::path& file, std::ios::openmode mode)
{
    return currentOs().openStream(stream, file, mode);
}

bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& out, std::string& reason)
{
    return currentOs().listFolder(folder, out, reason);
}

bool threadStackLimits(StackLimits& out, std::string& reason)
{
    return currentOs().threadStackLimits(out, reason);
}

bool setThreadName(const std::string& name)
{
    return currentOs().setThreadName(name);
}

bool loadLibrary(const std::string& name, std::unique_ptr<Library>& out, std::string& reason)
{
    return currentOs().loadLibrary(name, out, reason);
}

} // namespace qv::plat
