#pragma once
// A nozzle at full throttle and full afterburner, its jet hot and its flame lit: the
// exhaust tests' jet.
#include "render/model_pass/exhaust_placement.h"

namespace qv::test {

inline ExhaustNozzleState burningNozzle()
{
    ExhaustNozzleState burning;
    burning.exitRadius = 0.2f;
    burning.afterburner = 1.0f;
    burning.throttle = 1.0f;
    burning.dryGasKelvin = 900.0f;
    return burning;
}

} // namespace qv::test
