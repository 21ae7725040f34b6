#include "world/render_settings/texture_filter_warning.h"

#include "platform/log.h"
#include "world/render_settings/backend_settings.h"

namespace qv {

void TextureFilterWarning::check(bool known, const BackendSettings* settings, const char* label)
{
    if (known) {
        warned_.clear();
        return;
    }
    const std::string word = settings ? settings->stored("modern.texture_filter").value_or("") : "";
    if (word == warned_)
        return;
    warned_ = word;
    logStatus(label, "modern.texture_filter '%s' is not nearest, bilinear or anisotropicN; using nearest",
              word.c_str());
}

} // namespace qv
