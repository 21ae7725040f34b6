#include "model/model_reading.h"

namespace qv {

bool readVec3(const json::Value* value, float& x, float& y, float& z)
{
    if (!value || value->kind != json::Kind::Array || value->elements.size() != 3)
        return false;
    x = float(value->elements[0].number);
    y = float(value->elements[1].number);
    z = float(value->elements[2].number);
    return true;
}

} // namespace qv
