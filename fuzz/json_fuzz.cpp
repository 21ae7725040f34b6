// JSON documents, as glTF models and their extras hold them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/json_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::json::Value value;
    std::string error;
    if (qv::json::parseDocument(reinterpret_cast<const char*>(data), size, value, &error)) {
        // Walk the members the way the glTF readers do.
        float floats[4] = {0, 0, 0, 0};
        qv::json::readFloats(qv::json::memberArray(value, "a"), floats, 4);
        (void)qv::json::memberInt(value, "n", -1);
        (void)qv::json::count(value);
        const qv::json::Value copy = value;
        (void)copy;
    }
    return 0;
}
