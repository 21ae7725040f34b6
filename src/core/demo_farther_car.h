#pragma once
// The demo's farther record of its car (struct FartherRecord of tests/guest/demo/demo.h): the
// coarser record its far view draws the car from, its top and its back alone, and the places
// in video memory of the paint of the model's own faces that come with it.

#include <cstdint>
#include <vector>

namespace qv {

class Bus;
struct CapturedTransform;
struct TextureSample;

// Whether the transform begins with the first corner of the farther record at that address.
bool drawsFartherRecord(const Bus& memory, uint32_t record, const CapturedTransform& transform);
// The record's places of the model's own faces, at most 16; false (and none) when the record
// cannot be read or names more.
[[nodiscard]] bool fartherRecordPlaces(const Bus& memory, uint32_t record, std::vector<TextureSample>& places);

} // namespace qv
