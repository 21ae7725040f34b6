#include "platform/crash_handler.h"

#include "platform/crash_text.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace qv::plat {

namespace {

constexpr int maxFrames = 64;
constexpr std::size_t stackSize = 64 * 1024;
constexpr std::size_t pathSize = 1024;

struct Caught {
    int signal;
    const char* name;
};
constexpr Caught caughtSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"},
};

CrashReporter installedReporter = nullptr;
alignas(16) char handlerStack[stackSize];
char programFile[pathSize];

// One line of /proc/self/maps: "start-end perms offset dev inode   path".
struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::uintptr_t offset = 0;
    const char* path = nullptr;
};

std::uintptr_t parseHex(const char*& at)
{
    std::uintptr_t value = 0;
    for (;; ++at) {
        const char c = *at;
        if (c >= '0' && c <= '9')
            value = value << 4 | std::uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value << 4 | std::uintptr_t(c - 'a' + 10);
        else
            return value;
    }
}

const char* skipField(const char* at)
{
    while (*at && *at != ' ')
        ++at;
    while (*at == ' ')
        ++at;
    return at;
}

bool parseMapping(const char* line, Mapping& out)
{
    const char* at = line;
    out.start = parseHex(at);
    if (*at++ != '-')
        return false;
    out.end = parseHex(at);
    at = skipField(at); // to perms
    at = skipField(at); // to offset
    out.offset = parseHex(at);
    at = skipField(at); // to dev
    at = skipField(at); // to inode
    at = skipField(at); // to path
    out.path = *at == '/' ? at : nullptr;
    return true;
}

void copyText(char* to, std::size_t size, const char* from)
{
    std::size_t i = 0;
    for (; i + 1 < size && from[i]; ++i)
        to[i] = from[i];
    to[i] = '\0';
}

const char* baseName(const char* path)
{
    const char* name = path;
    for (const char* at = path; *at; ++at)
        if (*at == '/')
            name = at + 1;
    return name;
}

// Walks the process's mappings a line at a time, without allocating. The base of a file
// is where its first mapping starts, less that mapping's offset.
bool findModule(std::uintptr_t address, char* pathOut, std::size_t pathOutSize, std::uintptr_t& base)
{
    const int file = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char buffer[4096];
    char line[pathSize + 128];
    char runPath[pathSize + 128] = "";
    std::uintptr_t runBase = 0;
    std::size_t lineLength = 0;
    bool found = false;
    for (;;) {
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got && !found; ++i) {
            if (buffer[i] != '\n') {
                if (lineLength + 1 < sizeof line)
                    line[lineLength++] = buffer[i];
                continue;
            }
            line[lineLength] = '\0';
            lineLength = 0;
            Mapping mapping;
            if (!parseMapping(line, mapping) || !mapping.path)
                continue;
            if (std::strcmp(mapping.path, runPath) != 0) {
                copyText(runPath, sizeof runPath, mapping.path);
                runBase = mapping.start - mapping.offset;
            }
            if (address >= mapping.start && address < mapping.end) {
                copyText(pathOut, pathOutSize, runPath);
                base = runBase;
                found = true;
            }
        }
        if (found)
            break;
    }
    ::close(file);
    return found;
}

int accessOf(int signal, const ucontext_t* context)
{
    if (signal != SIGSEGV)
        return CrashInfo::noAccess;
#if defined(__x86_64__)
    // The page-fault error code: bit 1 a write, bit 4 an instruction fetch.
    const auto error = context->uc_mcontext.gregs[REG_ERR];
    if (error & 16)
        return CrashInfo::executing;
    return (error & 2) ? CrashInfo::writing : CrashInfo::reading;
#else
    (void)context;
    return CrashInfo::reading;
#endif
}

std::uintptr_t faultingInstruction(const ucontext_t* context, const siginfo_t* info)
{
#if defined(__x86_64__)
    (void)info;
    return std::uintptr_t(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    (void)info;
    return std::uintptr_t(context->uc_mcontext.pc);
#else
    (void)context;
    return std::uintptr_t(info->si_addr);
#endif
}

const char* nameOf(int signal)
{
    for (const Caught& caught : caughtSignals)
        if (caught.signal == signal)
            return caught.name;
    return "signal";
}

void onCrash(int signal, siginfo_t* info, void* rawContext)
{
    const auto* context = static_cast<const ucontext_t*>(rawContext);
    CrashInfo crash;
    crash.signal = signal;
    crash.signalName = nameOf(signal);
    crash.codeAddress = faultingInstruction(context, info);
    crash.access = accessOf(signal, context);
    crash.dataAddress = std::uintptr_t(info->si_addr);
    crash.thread = static_cast<unsigned long>(::syscall(SYS_gettid));

    // The walk starts inside this handler; the frames before the faulting instruction
    // are the handler's own and the signal trampoline's.
    void* walked[maxFrames];
    const int count = ::backtrace(walked, maxFrames);
    std::uintptr_t frames[maxFrames + 1];
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (std::uintptr_t(walked[i]) == crash.codeAddress)
            first = i;
    int frameCount = 0;
    if (first < 0)
        frames[frameCount++] = crash.codeAddress;
    for (int i = first < 0 ? count : first; i < count; ++i)
        frames[frameCount++] = std::uintptr_t(walked[i]);
    crash.frames = frames;
    crash.frameCount = frameCount;

    if (installedReporter)
        installedReporter(crash);
    // The action is back at its default: a fault happens again on return, and a raised
    // signal is raised once more, so the process ends of this signal either way.
    if (info->si_code <= 0) // sent by kill or raise, not by a fault
        ::raise(signal);
}

} // namespace

bool installCrashHandler(CrashReporter reporter, std::string& reason)
{
    const ssize_t length = ::readlink("/proc/self/exe", programFile, sizeof programFile - 1);
    programFile[length > 0 ? length : 0] = '\0';
    // backtrace loads its unwinder on first use; doing that here keeps the handler from
    // loading a library while the process is crashing.
    void* warm[1];
    ::backtrace(warm, 1);

    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    if (::sigaltstack(&stack, nullptr) != 0) {
        reason = std::string("the crash handler's stack could not be set (") + std::strerror(errno) + ")";
        return false;
    }
    installedReporter = reporter;
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const Caught& caught : caughtSignals) {
        if (::sigaction(caught.signal, &action, nullptr) != 0) {
            reason = std::string("the crash handler for ") + caught.name + " could not be installed (" +
                     std::strerror(errno) + ")";
            return false;
        }
    }
    return true;
}

void writeCrashText(const CrashText& text)
{
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t wrote = ::write(STDOUT_FILENO, at, left);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        at += wrote;
        left -= std::size_t(wrote);
    }
}

void describeCodeAddress(std::uintptr_t address, CrashText& out)
{
    char path[pathSize];
    std::uintptr_t base = 0;
    if (!findModule(address, path, sizeof path, base)) {
        out.hex(address, 16);
        return;
    }
    if (programFile[0] && std::strcmp(path, programFile) == 0)
        out.add("rva ");
    else
        out.add(baseName(path)).add("+");
    out.hex(address - base);
}

} // namespace qv::plat
