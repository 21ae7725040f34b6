#pragma once
// An Os for tests: files are real (in the test's own folder), the program, user and cache
// folders sit under a root the test chooses, steps fail on demand, and thread names and
// library requests are recorded instead of reaching the system.

#include "platform/linux_os.h"

#include <map>
#include <mutex>
#include <optional>

namespace qv::plat {

class FakeOs : public LinuxOs {
public:
    // openForWriting: an open whose mode writes, as of a file the process may only read;
    // fullDevice: a new file is made, but its bytes go to /dev/full, as on a full disk.
    enum class Step { write, move, list, openForWriting, fullDevice };

    // Program at root/quillore, user folder root/Documents, cache root/cache.
    explicit FakeOs(std::filesystem::path root);

    // After `after` uses of the step that work, the next `times` fail; a failing write first
    // writes half its bytes.
    void failNext(Step step, int times = 1, int after = 0);
    // Stack limits to report instead of the calling thread's real ones.
    void setStackLimits(StackLimits limits);
    // A library that loads, offering these symbols; any other name is not found.
    void addLibrary(const std::string& name, std::map<std::string, void*> symbols);

    std::vector<std::string> threadNames() const;
    std::vector<std::string> librariesAsked() const;

    [[nodiscard]] bool programPath(std::filesystem::path& out, std::string& reason) override;
    [[nodiscard]] bool userFolderRoot(std::filesystem::path& out, std::string& reason) override;
    [[nodiscard]] bool cacheFolder(std::filesystem::path& out, std::string& reason) override;
    [[nodiscard]] bool moveFileReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                                       std::string& reason) override;
    bool openStream(std::fstream& stream, const std::filesystem::path& file, std::ios::openmode mode) override;
    [[nodiscard]] bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& out,
                                  std::string& reason) override;
    [[nodiscard]] bool threadStackLimits(StackLimits& out, std::string& reason) override;
    bool setThreadName(const std::string& name) override;
    [[nodiscard]] bool loadLibrary(const std::string& name, std::unique_ptr<Library>& out,
                                   std::string& reason) override;

protected:
    [[nodiscard]] bool writeNewFile(const std::filesystem::path& file, std::string_view bytes,
                                    std::string& reason) override;

private:
    bool takeFailure(Step step);

    const std::filesystem::path root_;
    mutable std::mutex lock_;
    std::map<Step, int> failures_;
    std::map<Step, int> passesFirst_;
    std::optional<StackLimits> stackLimits_;
    std::map<std::string, std::map<std::string, void*>> libraries_;
    std::vector<std::string> threadNames_;
    std::vector<std::string> librariesAsked_;
};

} // namespace qv::plat
