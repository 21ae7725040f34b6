#pragma once
// The crash report written into the log when the program faults, and the fatal message
// for a failure that stops the program before it can run.

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

namespace plat {
struct CrashInfo;
}

// Installs crashFilter as the process's crash handler.
[[nodiscard]] bool installCrashReport(std::string& reason);
// Writes the "[crash]" lines: the signal, where it struck and the stack. Runs inside the
// signal handler, so it only makes async-signal-safe calls.
void crashFilter(const plat::CrashInfo& crash);
// At most 40 frames, one "[crash]" line each.
void printCrashStack(const std::uintptr_t* frames, int count);

// What the fatal box reads: the message and where the log lies, and its caption.
struct FatalText {
    std::string caption;
    std::string text;
};
FatalText fatalText(const std::string& message, const std::string& programFile);
// Logs the message and shows it through the box, when there is one to show it (the
// window's message screen); returns 1, the exit code.
using FatalBox = std::function<void(const std::string& caption, const std::string& text)>;
int showFatal(const std::string& message, const FatalBox& box);

} // namespace qv
