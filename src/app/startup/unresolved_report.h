#pragma once

// What the run's indirect jumps without a lifted body add up to: a report for the user and
// the debug server, and a file of the bare targets for the lift's seed files.

#include <cstdint>
#include <string>

namespace qv {

namespace rec {
struct LiftedProgram;
class Runtime;
struct UnresolvedTarget;
} // namespace rec

// The report of the given entries, appended to out; program may be null.
void unresolvedReport(const rec::UnresolvedTarget* entries, uint32_t count, const rec::LiftedProgram* program,
                      std::string& out);
// The same from the runtime's table and the lifted program selected in it.
void unresolvedReport(const rec::Runtime& runtime, std::string& out);

// The seed files the program names, as a list in words; a hint sentence when there are none.
std::string seedFilesText(const rec::LiftedProgram* program);

// One "%08X" line per target; nothing is written when there are none or the file cannot be
// opened. Prints "wrote <path>" once written.
void writeUnresolvedFile(const rec::UnresolvedTarget* entries, uint32_t count, const std::string& path);
void writeUnresolvedFile(const rec::Runtime& runtime, const std::string& path);

} // namespace qv
