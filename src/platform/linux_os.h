#pragma once
// The operating system's services on Linux: POSIX, glibc and the XDG folders.

#include "platform/os_backend.h"

namespace qv::plat {

class LinuxOs : public Os {
public:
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
    [[nodiscard]] bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                                       std::string& reason) override;
    void removeFile(const std::filesystem::path& file) override;
    // Writes all bytes to the descriptor, flushes them to disk and closes it; the file names
    // it in the reason.
    [[nodiscard]] static bool writeAllAndClose(int fd, const std::filesystem::path& file, std::string_view bytes,
                                               std::string& reason);
    uint32_t processId() override;
    bool processRunning(uint32_t id) override;
};

} // namespace qv::plat
