#include "model/model_reading.h"

namespace qv {

bool readVec3(const json::Value* value, std::span<float, 3> out)
{
    if (!value || value->kind != json::Kind::Array || value->elements.size() != 3)
        return false;
    for (const json::Value& element : value->elements)
        if (element.kind != json::Kind::Number)
            return false;
    for (size_t i = 0; i < 3; ++i)
        out[i] = float(value->elements[i].number);
    return true;
}

} // namespace qv
