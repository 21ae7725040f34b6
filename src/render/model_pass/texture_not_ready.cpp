#include "render/model_pass/texture_not_ready.h"

namespace qv {

std::string textureNotReadyNote(const std::string& asset, const std::string& role, const std::string& picture)
{
    return asset + ": " + role + " " + picture +
           " was not made ready (app/startup/lent_textures, prepareModelTextures) and is drawn without";
}

} // namespace qv
