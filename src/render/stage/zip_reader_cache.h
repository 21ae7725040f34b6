#pragma once
#include <memory>
#include <string>

namespace qv {

class ZipReader;

// A reader with its file kept open for an archive looked into directly (a package's
// map archives), or null when the path is no readable archive. The same pointer comes
// back for the same path for the rest of the run; a failure is not tried again.
std::shared_ptr<ZipReader> openZipReader(const std::string& path);

} // namespace qv
