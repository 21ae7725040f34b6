#pragma once

#include <cstdint>
#include <string>

namespace qv {

// The program groups, each compiled from one assembled source.
constexpr uint8_t kProgramGroups = 15;
const char* programGroupName(uint8_t group);

// The group's source, assembled on first use and kept until exit; empty for an unknown group.
const std::string& buildShaderSources(uint8_t group);

// Replaces the first occurrence of the marker with the block; a missing marker changes nothing.
void spliceShaderMarker(std::string& text, const char* marker, const std::string& block);
// Appends "    float4 name;" (name[count] for a single name with count above 1).
void appendCbufferMember(std::string& text, const char* name, int count);

const std::string& rayMaskDefines();
const std::string& nrdShaderBlock();
const std::string& sharcShaderBlock();
const std::string& rtxdiShaderBlock();
const std::string& rtxdiResamplingBlock();
std::string modelLayoutDefines();
std::string trailLayoutDefines();
std::string sceneViewCbufferText();
std::string sceneDepthBlock();

// The preludes shared by several groups.
const std::string& curvePrelude();
const std::string& fogRampText();
const std::string& atmoPrelude();
const std::string& displayLightPrelude();

// Texts of the neighbouring stage, ground and city code the sources take.
std::string atmoCbufferText();
std::string ghostTableText();
std::string groundLookDefines();
std::string cityShaderDefines();

} // namespace qv
