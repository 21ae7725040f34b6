#pragma once
// The process's last word on a fault: a handler for the signals of a crash that runs on
// a stack of its own and hands what it found to a report function. The report function
// runs inside the signal handler, so it may only make async-signal-safe calls (such as
// writeCrashText and describeCodeAddress below).

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::plat {

class CrashText;

struct CrashInfo {
    enum Access : int { noAccess = 0, reading = 1, writing = 2, executing = 3 };

    int signal = 0;
    const char* signalName = "";
    std::uintptr_t codeAddress = 0; // the instruction that faulted
    int access = noAccess;          // set for a bad memory access
    std::uintptr_t dataAddress = 0; // the address accessed, with access set
    unsigned long thread = 0;
    const std::uintptr_t* frames = nullptr; // code addresses, the faulting one first
    int frameCount = 0;
};

using CrashReporter = void (*)(const CrashInfo& crash);

// Catches SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. After the report the signal's
// default action ends the process, so a parent still sees it die of that signal.
[[nodiscard]] bool installCrashHandler(CrashReporter reporter, std::string& reason);

// Writes the text to standard output, whole, however often write is interrupted.
void writeCrashText(const CrashText& text);

// "rva %llX" inside the program's own file, "<file name>+%llX" inside another mapped
// file, the 16-digit address otherwise. Async-signal-safe.
void describeCodeAddress(std::uintptr_t address, CrashText& out);

} // namespace qv::plat
