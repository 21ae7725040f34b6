#include "render/d3d12/model/d3d12_model_forms.h"

namespace qv {

int32_t primitiveRole(int32_t primitiveLevel, int32_t level, int32_t fadeLevel)
{
    if (primitiveLevel < 0)
        return 0;
    if (primitiveLevel == level)
        return fadeLevel >= 0 ? 1 : 0;
    if (primitiveLevel == fadeLevel)
        return 2;
    return -1;
}

bool formTakes(ModelDrawForm form, int32_t role, const PrimitiveMaterial& material, const FormSweep& sweep)
{
    if (form == ModelDrawForm::Glass)
        return true;
    if (role < 0)
        return false;
    if (form == ModelDrawForm::Wire)
        return true;
    if (material.glass)
        return false;
    switch (form) {
    case ModelDrawForm::Depth:
        if (role != 0)
            return false;
        if (material.masked)
            return sweep.split && sweep.sweep == 1;
        return sweep.sweep == 0;
    case ModelDrawForm::Opaque: {
        const bool plain = sweep.split && role == 0 && (!material.present || sweep.maskAllowed || !material.masked);
        return plain == (sweep.sweep == 0);
    }
    default: return true;
    }
}

} // namespace qv
