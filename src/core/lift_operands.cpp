#include "core/lift_operands.h"

namespace qv {

LiftOperands liftOperandsFrom(const void* const (&pointers)[5])
{
    for (const void* pointer : pointers)
        if (!pointer)
            return {};
    LiftOperands lift;
    lift.sites = static_cast<const LiftSite*>(pointers[0]);
    lift.count = *static_cast<const uint32_t*>(pointers[1]);
    // The record is constant, the slots and flags it points at are written by the binding.
    lift.slots = const_cast<int32_t*>(static_cast<const int32_t*>(pointers[2]));
    lift.enables = const_cast<uint8_t*>(static_cast<const uint8_t*>(pointers[3]));
    lift.consoleValues = static_cast<const int32_t*>(pointers[4]);
    return lift;
}

} // namespace qv
