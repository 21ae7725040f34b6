#include "platform/fake_os.h"

#include <fcntl.h>

#include <cerrno>

namespace qv::plat {

namespace {

class FakeLibrary : public Library {
public:
    explicit FakeLibrary(std::map<std::string, void*> symbols) : symbols_(std::move(symbols)) {}

    void* symbol(const std::string& name) override
    {
        const auto found = symbols_.find(name);
        return found == symbols_.end() ? nullptr : found->second;
    }

private:
    std::map<std::string, void*> symbols_;
};

} // namespace

FakeOs::FakeOs(std::filesystem::path root) : root_(std::move(root)) {}

void FakeOs::failNext(Step step, int times, int after)
{
    std::lock_guard guard(lock_);
    failures_[step] = times;
    passesFirst_[step] = after;
}

void FakeOs::setStackLimits(StackLimits limits)
{
    std::lock_guard guard(lock_);
    stackLimits_ = limits;
}

void FakeOs::addLibrary(const std::string& name, std::map<std::string, void*> symbols)
{
    std::lock_guard guard(lock_);
    libraries_[name] = std::move(symbols);
}

std::vector<std::string> FakeOs::threadNames() const
{
    std::lock_guard guard(lock_);
    return threadNames_;
}

std::vector<std::string> FakeOs::librariesAsked() const
{
    std::lock_guard guard(lock_);
    return librariesAsked_;
}

bool FakeOs::takeFailure(Step step)
{
    std::lock_guard guard(lock_);
    int& left = failures_[step];
    if (left <= 0)
        return false;
    if (int& passes = passesFirst_[step]; passes > 0) {
        --passes;
        return false;
    }
    --left;
    return true;
}

bool FakeOs::programPath(std::filesystem::path& out, std::string&)
{
    out = root_ / "quillore";
    return true;
}

bool FakeOs::userFolderRoot(std::filesystem::path& out, std::string&)
{
    out = root_ / "Documents";
    return true;
}

bool FakeOs::cacheFolder(std::filesystem::path& out, std::string&)
{
    out = root_ / "cache";
    return true;
}

bool FakeOs::moveFileReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason)
{
    if (takeFailure(Step::move)) {
        reason = "the file \"" + from.string() + "\" could not be moved (a failure the test asked for)";
        return false;
    }
    return LinuxOs::moveFileReplace(from, to, reason);
}

bool FakeOs::openStream(std::fstream& stream, const std::filesystem::path& file, std::ios::openmode mode)
{
    if ((mode & std::ios::out) && takeFailure(Step::openForWriting)) {
        errno = EACCES;
        return false;
    }
    return LinuxOs::openStream(stream, file, mode);
}

bool FakeOs::listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& out, std::string& reason)
{
    if (takeFailure(Step::list)) {
        reason = "the folder \"" + folder.string() + "\" could not be listed (a failure the test asked for)";
        return false;
    }
    return LinuxOs::listFolder(folder, out, reason);
}

bool FakeOs::threadStackLimits(StackLimits& out, std::string& reason)
{
    {
        std::lock_guard guard(lock_);
        if (stackLimits_) {
            out = *stackLimits_;
            return true;
        }
    }
    return LinuxOs::threadStackLimits(out, reason);
}

bool FakeOs::setThreadName(const std::string& name)
{
    std::lock_guard guard(lock_);
    threadNames_.push_back(name);
    return true;
}

bool FakeOs::loadLibrary(const std::string& name, std::unique_ptr<Library>& out, std::string& reason)
{
    std::lock_guard guard(lock_);
    librariesAsked_.push_back(name);
    const auto found = libraries_.find(name);
    if (found == libraries_.end()) {
        reason = "the library " + name + " was not found";
        return false;
    }
    out = std::make_unique<FakeLibrary>(found->second);
    return true;
}

bool FakeOs::writeNewFile(const std::filesystem::path& file, std::string_view bytes, std::string& reason)
{
    if (takeFailure(Step::fullDevice)) {
        if (!LinuxOs::writeNewFile(file, {}, reason))
            return false;
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (full < 0) {
            reason = "/dev/full could not be opened";
            return false;
        }
        return writeAllAndClose(full, file, bytes, reason);
    }
    if (!takeFailure(Step::write))
        return LinuxOs::writeNewFile(file, bytes, reason);
    // Half the bytes reach the file, as when a write stops part way.
    if (!LinuxOs::writeNewFile(file, bytes.substr(0, bytes.size() / 2), reason))
        return false;
    reason = "the file \"" + file.string() + "\" could not be written (a failure the test asked for)";
    return false;
}

} // namespace qv::plat
