#include "platform/linux_os.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv::plat {

namespace {

std::string quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

std::string systemError(int error)
{
    return std::strerror(error);
}

// An absolute path from the environment; relative ones are ignored, as XDG asks.
bool absoluteFromEnvironment(const char* name, std::filesystem::path& out)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return false;
    out = value;
    return true;
}

[[nodiscard]] bool underHome(const char* variable, const char* fallback, std::filesystem::path& out,
                             std::string& reason)
{
    if (absoluteFromEnvironment(variable, out))
        return true;
    std::filesystem::path home;
    if (!absoluteFromEnvironment("HOME", home)) {
        reason = std::string("neither ") + variable + " nor HOME names an absolute folder";
        return false;
    }
    out = home / fallback;
    return true;
}

class SharedLibrary : public Library {
public:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    ~SharedLibrary() override { ::dlclose(handle_); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    void* symbol(const std::string& name) override { return ::dlsym(handle_, name.c_str()); }

private:
    void* handle_;
};

// Cuts a name to at most `limit` bytes without splitting a UTF-8 character.
std::string shortened(const std::string& name, std::size_t limit)
{
    if (name.size() <= limit)
        return name;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

} // namespace

bool LinuxOs::programPath(std::filesystem::path& out, std::string& reason)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        reason = "the program's own path could not be read from /proc/self/exe (" + error.message() + ")";
        return false;
    }
    out = std::move(path);
    return true;
}

bool LinuxOs::userFolderRoot(std::filesystem::path& out, std::string& reason)
{
    return underHome("XDG_DOCUMENTS_DIR", "Documents", out, reason);
}

bool LinuxOs::cacheFolder(std::filesystem::path& out, std::string& reason)
{
    return underHome("XDG_CACHE_HOME", ".cache", out, reason);
}

bool LinuxOs::moveFileReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = "the file " + quoted(from) + " could not be moved to " + quoted(to) + " (" + systemError(errno) + ")";
    return false;
}

bool LinuxOs::renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const int error = errno;
    reason = error == EEXIST ? "the file " + quoted(to) + " already exists"
                             : "the file " + quoted(to) + " could not be made (" + systemError(error) + ")";
    return false;
}

bool LinuxOs::openStream(std::fstream& stream, const std::filesystem::path& file, std::ios::openmode mode)
{
    stream.open(file, mode);
    return stream.is_open();
}

bool LinuxOs::listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& out, std::string& reason)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    std::vector<FolderEntry> entries;
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code kindError;
        entries.push_back({it->path().filename().string(), it->is_directory(kindError)});
    }
    if (error) {
        reason = "the folder " + quoted(folder) + " could not be listed (" + error.message() + ")";
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    out = std::move(entries);
    return true;
}

bool LinuxOs::threadStackLimits(StackLimits& out, std::string& reason)
{
    pthread_attr_t attributes;
    int error = ::pthread_getattr_np(::pthread_self(), &attributes);
    if (error != 0) {
        reason = "the thread's attributes could not be read (" + systemError(error) + ")";
        return false;
    }
    void* low = nullptr;
    std::size_t size = 0;
    error = ::pthread_attr_getstack(&attributes, &low, &size);
    ::pthread_attr_destroy(&attributes);
    if (error != 0) {
        reason = "the thread's stack could not be read (" + systemError(error) + ")";
        return false;
    }
    out.low = reinterpret_cast<std::uintptr_t>(low);
    out.high = out.low + size;
    return true;
}

uint32_t LinuxOs::processId()
{
    return uint32_t(::getpid());
}

bool LinuxOs::processRunning(uint32_t id)
{
    // Signal 0 only asks; a process of another user answers with EPERM and still runs.
    return id != 0 && id <= uint32_t(INT32_MAX) && (::kill(pid_t(id), 0) == 0 || errno == EPERM);
}

bool LinuxOs::setThreadName(const std::string& name)
{
    // The kernel keeps 15 bytes of a thread's name.
    return ::pthread_setname_np(::pthread_self(), shortened(name, 15).c_str()) == 0;
}

bool LinuxOs::loadLibrary(const std::string& name, std::unique_ptr<Library>& out, std::string& reason)
{
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* detail = ::dlerror();
        reason = "the library " + name + " was not found (" + (detail ? detail : "no detail") + ")";
        return false;
    }
    out = std::make_unique<SharedLibrary>(handle);
    return true;
}

bool LinuxOs::writeNewFile(const std::filesystem::path& file, std::string_view bytes, std::string& reason)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = "the file " + quoted(file) + " could not be made (" + systemError(errno) + ")";
        return false;
    }
    return writeAllAndClose(fd, file, bytes, reason);
}

bool LinuxOs::writeAllAndClose(int fd, const std::filesystem::path& file, std::string_view bytes, std::string& reason)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            reason = "the file " + quoted(file) + " could not be written (" + systemError(put < 0 ? errno : EIO) + ")";
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    // Flushed before the rename, so a crash cannot leave the final name holding an empty file.
    int error = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        reason = "the file " + quoted(file) + " could not be written (" + systemError(error) + ")";
        return false;
    }
    return true;
}

void LinuxOs::removeFile(const std::filesystem::path& file)
{
    ::unlink(file.c_str());
}

} // namespace qv::plat
