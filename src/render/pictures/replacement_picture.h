#pragma once
#include "render/pictures/replacement_store.h"

#include <string>

namespace qv {

class PackFolder;

// Reads the named picture of a texture pack: a PNG from its folder or archive, or a BMP
// from a plain folder. Runs on the store's workers, several at once, each on its own name.
ReplacementStore::Decoded readReplacementPicture(PackFolder& pack, const std::string& folder, const std::string& name);

} // namespace qv
