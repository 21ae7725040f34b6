#include "render/d3d12/model/d3d12_model_forms.h"

namespace qv {

bool formTakes(ModelDrawForm form, int32_t role, const PrimitiveMaterial& material, const FormSweep& sweep)
{
    if (form == ModelDrawForm::Glass)
        return true;
    if (role < 0)
        return false;
    if (form == ModelDrawForm::Wire)
        return true;
    if (material.glass || material.cutAway)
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
