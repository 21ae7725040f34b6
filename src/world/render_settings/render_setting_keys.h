#pragma once

// The settings keys the renderers read themselves, through the settings their owner hands
// them. The host's key table lists the two a new settings file names.

#include "base/setting_key.h"

namespace qv::setting {

inline constexpr TextKey rendererAdapter{"renderer.adapter", "performance"};
// Direct3D 12's debug layer: "gpu" with GPU-based validation, "on" or "true" alone.
inline constexpr TextKey rendererD3d12Debug{"renderer.d3d12_debug", "off"};
// Direct3D 12: "1", "2" or "auto" (one frame when the host interface shows inside the
// picture, else two).
inline constexpr TextKey rendererFramesInFlight{"renderer.frames_in_flight", "auto"};
inline constexpr YesNoKey displayVsync{"display.vsync", "false"};
inline constexpr YesNoKey rendererExecutor{"renderer.executor", "true"};
inline constexpr YesNoKey rendererStrictShaders{"renderer.strict_shaders", "false"};
inline constexpr YesNoKey rendererShaderDebugInfo{"renderer.shader_debug_info", "false"};
// Extra defines for every program, as a list; none when the key is absent.
inline constexpr TextKey rendererShaderDefines{"renderer.shader_defines", ""};
// Direct3D 12: the ground's second set of colour programs' defines, the code form ("dxbc",
// any other text DXIL) and whether the pipelines listed by earlier runs are made ahead.
inline constexpr TextKey rendererShaderDefinesB{"renderer.shader_defines_b", ""};
inline constexpr TextKey rendererD3d12Shaders{"renderer.d3d12_shaders", "dxil"};
inline constexpr YesNoKey rendererD3d12PipelinesAhead{"renderer.d3d12_pipelines_ahead", "true"};
// The console frame's draws kept, by number: from the first up to the last (-1: every one).
inline constexpr WholeKey debugDrawFrom{"debug.draw_from", "0"};
inline constexpr WholeKey debugDrawUpTo{"debug.draw_up_to", "-1"};
// What the advanced sun's final composite shows in place of the frame: "layer", "bloom",
// "shafts" or "visible"; read by the Direct3D 11 backend each frame.
inline constexpr TextKey debugSunShow{"debug.sun_show", ""};

// The modern world's keys, read by the host world at every refresh.
inline constexpr TextKey modernWorld{"modern.world", "console"};
inline constexpr TextKey modernHud{"modern.hud", "console"};
inline constexpr TextKey modernObjects{"modern.objects", "console"};
inline constexpr TextKey debugLiveries{"debug.liveries", "on"};
inline constexpr TextKey debugBodyGround{"debug.body_ground", "on"};
inline constexpr TextKey debugBodySpringHz{"debug.body_spring_hz", "3"};
inline constexpr TextKey debugCameraRides{"debug.camera_rides", "on"};
inline constexpr TextKey rendererBodyLamps{"renderer.body_lamps", "player"};

} // namespace qv::setting
