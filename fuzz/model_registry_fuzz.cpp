// The title's model registry file, read with its includes (a file including itself among
// them), its stations checked and its binds evaluated.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/scene_parts.h"
#include "input_file.h"
#include "model/model_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("models.txt", data, size);
    qv::ModelRegistry registry;
    (void)registry.load(path);
    std::vector<qv::NamedValue> named(3);
    for (size_t i = 0; i < named.size(); ++i) {
        named[i].name[0] = char('a' + i);
        named[i].value = float(i) * 0.5f;
    }
    for (const qv::ModelRegistry::Entry& entry : registry.entries) {
        float value = 0;
        for (const qv::ModelRegistry::Bind& bind : entry.binds)
            (void)bind.evaluate(named, value);
        (void)qv::partsOfEffect(entry.dropMask, qv::ObjectEffect::smoke);
    }
    return 0;
}
