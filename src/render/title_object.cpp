#include "render/title_object.h"

namespace qv {

float objectScale(const TitleObject& object)
{
    if (!object.unvouched.empty())
        return 1.0f;
    if (object.shift >= 1 && object.shift <= 16)
        return 1.0f / float(1u << object.shift);
    return 1.0f;
}

} // namespace qv
