#pragma once
// Binds the profile's operand sites to the lift's built-in ones and writes their values
// into the lift's slots whenever a param has changed.

#include <cstdint>
#include <string>
#include <vector>

#include "core/lift_operands.h"

namespace qv {

class ProfileOperands;

class OperandBinding {
public:
    // Binds each profile site to the first built-in site of the same address, word and
    // kind that was built for the same console value; returns the report line.
    std::string bind(const ProfileOperands& table, const LiftOperands& lift);
    // Writes the bound slots when the table's version moved since the last write.
    void apply(const ProfileOperands& table);

    LiftOperands lift;
    std::vector<int32_t> bound;
    uint64_t lastVersion = 0;
};

} // namespace qv
