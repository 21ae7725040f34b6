#pragma once
// The path flags word that steers every path program: kept by the model pass as an integer
// and handed to the programs as a float in mfDbg.w. The programs' source names the same
// bits (shaders/path_flags.hlsl).

#include <cstdint>

namespace qv {

constexpr uint32_t kPtBounces = 15u; // bits 0 to 3: the bounces a path may take
constexpr uint32_t kPtCache = 16u;
constexpr uint32_t kPtMatte = 32u;
constexpr uint32_t kPtMis = 64u;
constexpr uint32_t kPtNrdIn = 128u;
constexpr uint32_t kPtNrdOut = 256u;
constexpr uint32_t kPtRis = 512u;
constexpr uint32_t kPtRr = 1024u;
constexpr uint32_t kPtFirefly = 2048u;
constexpr uint32_t kPtSub = 4096u;
constexpr uint32_t kPtNoSun = 8192u;
constexpr uint32_t kPtNoSky = 16384u;
constexpr uint32_t kPtRisFew = 32768u;
constexpr uint32_t kPtCones = 65536u;
constexpr uint32_t kPtMirrors = 131072u;
constexpr uint32_t kPtEmit = 262144u;
constexpr uint32_t kPtHitViewShift = 19u; // three bits: the study view of the first hit
constexpr uint32_t kPtMovers = 4194304u;

// The lamp modes of debug.pt_lamps; "auto" is in force as plain RIS.
enum class PathLampMode : uint8_t { Auto = 0, Restir = 1, Permute = 2, Ris = 3, Ris8 = 4 };

inline bool plainRis(PathLampMode mode)
{
    return mode == PathLampMode::Ris || mode == PathLampMode::Ris8;
}

} // namespace qv
