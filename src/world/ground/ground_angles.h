#pragma once
// The angle constants the ground's frame work shares.

namespace qv {

constexpr float kGroundPi = 3.14159265358979f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;

} // namespace qv
