#pragma once

// Record ids of the scene capture as the debug commands write and read them: "D:I", the
// kept frame's depth and the record's index in it; "-" for none.

#include <cstdint>
#include <string>

namespace qv {

class SceneCapture;

std::string formatRecordId(uint32_t id);
// D below 4, both halves whole numbers in C notation; false for anything else.
[[nodiscard]] bool parseRecordId(const std::string& word, uint32_t* id);

// A record's object point through its transform: the view-space point, and the screen
// point when the point lies in front of the camera (0,0 otherwise).
struct Reprojection {
    float viewX = 0;
    float viewY = 0;
    float viewZ = 0;
    float screenX = 0;
    float screenY = 0;
    bool valid = false;
};
// The id must name a record.
Reprojection reprojectRecord(const SceneCapture& capture, uint32_t id);

// A GTE FLAG word with any of these set makes a record's screen point not comparable:
// SX2/SY2 saturated, MAC0 overflow, divide overflow, IR1/IR2 saturated.
constexpr uint32_t saturatedFlags = 0x183E000;

} // namespace qv
