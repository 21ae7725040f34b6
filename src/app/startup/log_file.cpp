#include "app/startup/log_file.h"

#include "app/settings/build_id.h"
#include "platform/os.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace qv {

namespace {

// The most runs beside one program whose logs are kept apart at once; a run beyond them
// writes no log.
constexpr int mostLogs = 16;

// The log of the n-th of the runs at once (from 1): the program's name with ".log", then
// with ".2.log", ".3.log", ...
std::filesystem::path logName(const std::filesystem::path& program, int n)
{
    std::filesystem::path name = program.filename();
    name.replace_extension(n == 1 ? ".log" : "." + std::to_string(n) + ".log");
    return name;
}

enum class Taken : uint8_t { mine, busy, unopened };

// Opens the log to append and takes it for this run: an exclusive lock on the open file,
// which stays with the descriptors made from it and so goes when the run ends, a crash
// included. Taken, the last run's lines are emptied out. Another live run holding it:
// busy, and the file is left as it is. Where the file system keeps no such locks, nothing
// tells whether another run writes there, so nothing is emptied and the lines are added.
Taken takeLog(const std::filesystem::path& name, int& log)
{
    log = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0)
        return Taken::unopened;
    if (::flock(log, LOCK_EX | LOCK_NB) == 0) {
        if (::ftruncate(log, 0) != 0) {
            // Kept as it is: the lines are added after the last run's.
        }
        return Taken::mine;
    }
    if (errno == EWOULDBLOCK) {
        ::close(log);
        log = -1;
        return Taken::busy;
    }
    return Taken::mine;
}

// One whole line added to the log of a run still going: appended in one write, so that it
// lands between that run's lines, never inside one.
void tellLog(const std::filesystem::path& name, const std::string& line)
{
    const int log = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (log < 0)
        return;
    if (::write(log, line.data(), line.size()) < 0) {
        // A log that takes no line: the other run's own writes fail alike.
    }
    ::close(log);
}

} // namespace

int openLog()
{
    const int terminal = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    std::filesystem::path program;
    std::string reason;
    if (plat::programPath(program, reason) && !program.empty())
        openLogFor(program);
    return terminal;
}

void openLogFor(const std::filesystem::path& program)
{
    std::error_code error;
    std::filesystem::current_path(program.parent_path(), error);
    // Both streams stay valid even when the log cannot be opened; the output is then lost.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    int log = -1;
    int n = 1;
    for (; n <= mostLogs; ++n)
        if (takeLog(logName(program, n), log) != Taken::busy)
            break;
    if (log >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        ::close(log);
    }
    // Unbuffered, each print is one write, and the log is opened to append: a line printed
    // whole reaches the log whole, after every line before it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::printf("build %s\n", buildId().c_str());
    std::printf("%s\n", systemVersionText().c_str());
    if (log >= 0 && n > 1) {
        const std::string first = logName(program, 1).string();
        const std::string mine = logName(program, n).string();
        std::printf("[log] %s is being written by another run of this program that is still going, so this run "
                    "writes %s\n",
                    first.c_str(), mine.c_str());
        tellLog(logName(program, 1), "[log] another run of this program started beside this one (process " +
                                         std::to_string(::getpid()) + ") and writes " + mine + "\n");
    }
}

} // namespace qv
