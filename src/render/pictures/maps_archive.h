#pragma once
#include "render/pictures/block_texture.h"

#include <string>

namespace qv {

class ZipReaderCache;

// Looks for a cache file in the folder's read-only archive named by the file name's first
// character and ".maps" (for "0a...bctex", "0.maps"), opened through `archives` once for
// their life. False when the archive or the member is missing or the member is refused;
// nothing is written.
bool openMapsArchive(ZipReaderCache& archives, const std::string& folder, const std::string& fileName,
                     BlockTexture& out);

} // namespace qv
