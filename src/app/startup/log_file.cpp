#include "app/startup/log_file.h"

#include "app/settings/build_id.h"
#include "platform/os.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace qv {

void openLog()
{
    std::filesystem::path program;
    std::string reason;
    if (plat::programPath(program, reason) && !program.empty())
        openLogFor(program);
}

void openLogFor(const std::filesystem::path& program)
{
    std::error_code error;
    std::filesystem::current_path(program.parent_path(), error);
    // Both streams stay valid even when the log cannot be opened; the output is then lost.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::filesystem::path logName = program.filename();
    logName.replace_extension(".log");
    const int log = ::open(logName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        ::close(log);
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::printf("build %s\n", buildId().c_str());
    std::printf("%s\n", systemVersionText().c_str());
}

} // namespace qv
