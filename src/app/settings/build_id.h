#pragma once
// What identifies a run: the build, the program's title and the system it runs on.

#include <string>

namespace qv {

namespace plat {
struct SystemVersion;
}

// This build's id: its commit as a hexadecimal number ("%07llx").
std::string buildId();
// This build's time, "YYYY-MM-DD hh:mm:ss UTC"; empty when it cannot be told.
std::string buildDate();
// The window's first title: the title's name ("PlayStation" when no profile gave one),
// " - recompiled" and the build id.
std::string programTitle(const std::string& titleName);
// The operating system this runs on, such as "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64)".
std::string systemVersionText();
std::string systemVersionText(const plat::SystemVersion* version);

} // namespace qv
