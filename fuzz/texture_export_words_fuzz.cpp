// The words of the texture export command as they come over the debug connection.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/pictures/texture_export.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<qv::ExportWords> words = qv::readExportWords(text);
    if (words && words->refusal.empty() && (words->folder.empty() || words->frames == 0 || words->frames > 999999))
        __builtin_trap();
    return 0;
}
