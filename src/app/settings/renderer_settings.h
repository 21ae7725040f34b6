#pragma once

// The renderer's options read from the settings store: some 270 keys of the "modern.",
// "renderer." and "debug." families and display.output_filter, each with its own parse,
// default and bounds, the rules that tie them together, and the fit of the sample count
// and the internal scale to the scene targets' budget. Nothing fails: a bad or absent value
// gives a default, a bound or a code, and the record tells what was wrong.

#include "core/scene_parts.h"
#include "world/render_settings/renderer_options.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class GraphicsSettings;

// Without a store every member keeps its initial value and only the closing rules run.
// message, when given, is cleared and then gets the last sentence of a limit that changed
// the options.
RendererOptions readRendererSettings(const GraphicsSettings* settings, uint32_t fitHeight, uint32_t consoleHeight,
                                     uint32_t deviceMaxMsaa, std::string* message, uint64_t budgetBytes,
                                     uint32_t outputWidth, uint32_t outputHeight);

// Whether the reading reads the key.
[[nodiscard]] bool isRendererKey(std::string_view key);

// getNumberUpTo noting on the list, then clamped to [0, maximum].
float readBounded(const GraphicsSettings& settings, const char* key, float fallback, float maximum,
                  std::string& badKeys);

// Ray tracing is on, renderer.dlss_rr asks for ray reconstruction and something is traced.
bool wantsRayReconstruction(const GraphicsSettings* settings);
// renderer.upscaler is "dlss", or ray reconstruction is wanted; false without a store.
bool upscalerWantsDlss(const GraphicsSettings* settings);
// renderer.reflex: exactly "on" 1, "boost" 2, anything else 0.
int32_t readReflexSetting(const GraphicsSettings* settings, bool* known);
// Below one third gives one third, above 1 gives 1.
float clampRenderScale(float scale);

// The parts of the group that the words name (lower-cased, cut at ",", " ", tab and "+";
// "all" or "every" for the whole group); words that name none are appended to unmatched.
// No part named gives the whole group.
uint32_t parsePartList(std::string_view text, PartGroup group, std::string& unmatched);
// Sets the texture filter's members from the word.
void parseTextureFilter(RendererOptions& options, std::string_view text);

} // namespace qv
