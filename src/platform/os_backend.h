#pragma once
// The swappable implementation behind os.h. The copy and the atomic write are built here
// from small file steps, so a fake that fails one step exercises the real clean-up.

#include "platform/os.h"
#include "platform/scoped_install.h"

namespace qv::plat {

class Os {
public:
    virtual ~Os() = default;

    [[nodiscard]] virtual bool programPath(std::filesystem::path& out, std::string& reason) = 0;
    [[nodiscard]] virtual bool userFolderRoot(std::filesystem::path& out, std::string& reason) = 0;
    [[nodiscard]] virtual bool cacheFolder(std::filesystem::path& out, std::string& reason) = 0;
    [[nodiscard]] virtual bool moveFileReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                                               std::string& reason) = 0;
    virtual bool openStream(std::fstream& stream, const std::filesystem::path& file, std::ios::openmode mode) = 0;
    [[nodiscard]] virtual bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& out,
                                          std::string& reason) = 0;
    [[nodiscard]] virtual bool threadStackLimits(StackLimits& out, std::string& reason) = 0;
    virtual bool setThreadName(const std::string& name) = 0;
    [[nodiscard]] virtual bool loadLibrary(const std::string& name, std::unique_ptr<Library>& out,
                                           std::string& reason) = 0;

    [[nodiscard]] bool writeFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string& reason,
                                       Existing existing);
    [[nodiscard]] bool copyFileNoOverwrite(const std::filesystem::path& from, const std::filesystem::path& to,
                                           const FileCap& cap, std::string& reason);
    uint32_t removeStaleTemporaries(const std::filesystem::path& folder, const std::string& stem);

protected:
    // Creates a file that must not exist yet and writes all bytes to disk; may leave a
    // partial file behind when it fails.
    [[nodiscard]] virtual bool writeNewFile(const std::filesystem::path& file, std::string_view bytes,
                                            std::string& reason) = 0;
    [[nodiscard]] virtual bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                                               std::string& reason) = 0;
    virtual void removeFile(const std::filesystem::path& file) = 0;
    // This process's id, and whether another process of that id runs now.
    virtual uint32_t processId() = 0;
    virtual bool processRunning(uint32_t id) = 0;

private:
    [[nodiscard]] bool writeTemporary(const std::filesystem::path& beside, std::string_view bytes,
                                      std::filesystem::path& temporary, std::string& reason);
};

// The implementation the free functions use.
Os& currentOs();
// Installs an implementation (nullptr: the Linux one) and returns the one it replaced.
Os* installOs(Os* os);

using ScopedOs = ScopedInstall<Os, installOs>;

} // namespace qv::plat
