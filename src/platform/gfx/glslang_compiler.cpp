#include "platform/gfx/glslang_compiler.h"

#include "platform/gfx/glslang_reflection.h"
#include "platform/gfx/shader_profile.h"
#include "platform/gfx/spirv_module.h"
#include "platform/gfx/spirv_signature.h"

#include <glslang/Include/Types.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <cctype>
#include <cstdio>
#include <set>

namespace qv::plat::gfx {

namespace {

// glslang's process-wide tables, set up on the first compile and torn down at exit.
class GlslangProcess {
public:
    GlslangProcess() { glslang::InitializeProcess(); }
    ~GlslangProcess() { glslang::FinalizeProcess(); }
    GlslangProcess(const GlslangProcess&) = delete;
    GlslangProcess& operator=(const GlslangProcess&) = delete;
};

void startGlslang()
{
    static const GlslangProcess process;
}

// Shader model 6 features that glslang's HLSL front end does not take, by the name its
// messages quote. A family's name is the beginning of each of its members' names.
struct MissingFeature {
    std::string_view name;
    bool family;
    std::string_view model;
    std::string_view what;
};

constexpr MissingFeature missingFeatures[] = {
    {"RaytracingAccelerationStructure", false, "6.3", "ray-tracing acceleration structures"},
    {"RayDesc", false, "6.3", "ray descriptions"},
    {"dot2add", false, "6.4", "packed dot products"},
    {"dot4add_", true, "6.4", "packed dot products"},
    {"RayQuery", false, "6.5", "inline ray queries"},
    {"WaveMatch", false, "6.5", "wave matching"},
    {"WaveMultiPrefix", true, "6.5", "wave multi-prefix operations"},
    {"ResourceDescriptorHeap", false, "6.6", "dynamic resources"},
    {"SamplerDescriptorHeap", false, "6.6", "dynamic resources"},
    {"IsHelperLane", false, "6.6", "helper-lane queries"},
    {"WaveSize", false, "6.6", "the wave size attribute"},
    {"pack_", true, "6.6", "packed 8-bit operations"},
    {"unpack_", true, "6.6", "packed 8-bit operations"},
    {"QuadAny", false, "6.7", "quad any and all"},
    {"QuadAll", false, "6.7", "quad any and all"},
    {"Barrier", false, "6.8", "the general barrier"},
};

bool namesFeature(std::string_view quoted, const MissingFeature& feature)
{
    return feature.family ? quoted.starts_with(feature.name) : quoted == feature.name;
}

// One line for each shader model 6 feature a message of glslang's quotes, so that a program
// that fails or warns for it says why.
std::string missingFeatureNotes(std::string_view log)
{
    std::set<std::string_view> noted;
    std::string notes;
    for (std::size_t open = log.find('\''); open != std::string_view::npos; open = log.find('\'', open + 1)) {
        const std::size_t close = log.find('\'', open + 1);
        if (close == std::string_view::npos)
            break;
        const std::string_view quoted = log.substr(open + 1, close - open - 1);
        for (const MissingFeature& feature : missingFeatures) {
            if (namesFeature(quoted, feature) && noted.insert(feature.name).second)
                notes += "NOTE: '" + std::string(quoted) + "' is " + std::string(feature.what) + ", of shader model " +
                         std::string(feature.model) + ", which glslang's HLSL front end does not take.\n";
        }
        open = close;
    }
    return notes;
}

// The text's line, counted from 1; empty past its end.
std::string_view sourceLine(std::string_view source, unsigned line)
{
    std::size_t start = 0;
    for (unsigned at = 1; at < line && start != std::string_view::npos; ++at) {
        start = source.find('\n', start);
        start = start == std::string_view::npos ? start : start + 1;
    }
    if (start == std::string_view::npos || line == 0)
        return {};
    return source.substr(start, source.find('\n', start) - start);
}

// The first name on the line of a shader model 6 feature that glslang does not take.
std::string_view featureOnLine(std::string_view line)
{
    const auto wordChar = [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)); };
    for (std::size_t at = 0; at < line.size();) {
        if (!wordChar(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && wordChar(line[end]))
            ++end;
        const std::string_view word = line.substr(at, end - at);
        for (const MissingFeature& feature : missingFeatures) {
            if (namesFeature(word, feature))
                return word;
        }
        at = end;
    }
    return {};
}

// glslang's parser answers a declaration of a type it does not know, such as an
// acceleration structure or a ray query, with a bare "'declaration' : Expected": the line
// names the type from the text instead, so the notes below say what feature it is.
std::string nameUnknownDeclarations(const std::string& log, std::string_view source)
{
    static constexpr std::string_view bare = "'declaration' : Expected";
    std::string named;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        end = end == std::string::npos ? log.size() : end + 1;
        std::string line = log.substr(start, end - start);
        const std::size_t quote = line.find(bare);
        unsigned number = 0;
        if (quote != std::string::npos && std::sscanf(line.c_str(), "ERROR: qv:%u:", &number) == 1) {
            const std::string_view feature = featureOnLine(sourceLine(source, number));
            if (!feature.empty())
                line.replace(quote, bare.size(),
                             "'" + std::string(feature) +
                                 "' : declaration of a type glslang's HLSL front end does not take");
        }
        named += line;
        start = end;
    }
    return named;
}

// glslang's messages, followed by the notes on what they refused.
std::string compilerText(const std::string& log, std::string_view source)
{
    const std::string named = nameUnknownDeclarations(log, source);
    return named + missingFeatureNotes(named);
}

EShLanguage glslangStage(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Pixel: return EShLangFragment;
    case ShaderStage::Geometry: return EShLangGeometry;
    case ShaderStage::Hull: return EShLangTessControl;
    case ShaderStage::Domain: return EShLangTessEvaluation;
    case ShaderStage::Compute: return EShLangCompute;
    default: return EShLangVertex;
    }
}

bool macroName(const std::string& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name) {
        if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// The lines put before the text: the shader model, as the DXIL compiler names it for texts
// that test it, then the caller's macros.
bool preamble(const CompileRequest& request, const ShaderProfile& profile, std::string& text, std::string& reason)
{
    text = "#define __SHADER_TARGET_MAJOR " + std::to_string(profile.major) + "\n#define __SHADER_TARGET_MINOR " +
           std::to_string(profile.minor) + "\n";
    for (const ShaderDefine& define : request.defines) {
        if (!macroName(define.name) || define.value.find_first_of("\r\n") != std::string::npos) {
            reason = "The define \"" + define.name + "\" is not a macro name with a one-line value.";
            return false;
        }
        text += "#define " + define.name + " " + define.value + "\n";
    }
    return true;
}

// The profile's stage must be the entry point's own: glslang would compile a vertex
// function as a pixel program without a word.
bool stageMatches(const glslang::TIntermediate& code, const glslang::TProgram& program, const CompileRequest& request,
                  ShaderStage stage, std::string& reason)
{
    const std::string asked = "The profile \"" + request.profile + "\" asks for a " + shaderStageName(stage) +
                              " program, but \"" + request.entryPoint + "\"";
    const bool compute = stage == ShaderStage::Compute;
    if (code.isLocalSizeSet() != compute) {
        reason = asked + (compute ? " declares no [numthreads], which a compute program needs."
                                  : " declares [numthreads], which only compute programs take.");
        return false;
    }
    const bool pixel = stage == ShaderStage::Pixel;
    for (int i = 0; i < program.getNumPipeOutputs(); ++i) {
        const char* semantic = program.getPipeOutput(i).getType()->getQualifier().semanticName;
        const std::string_view written = semantic ? semantic : "";
        if (pixel && written == "SV_POSITION") {
            reason = asked + " writes SV_Position, an output of the stages before the rasteriser.";
            return false;
        }
        if (!pixel && written.starts_with("SV_TARGET")) {
            reason = asked + " writes SV_Target, an output of pixel programs.";
            return false;
        }
    }
    return true;
}

std::string joinLogs(const char* first, const char* second)
{
    std::string text = first;
    if (!text.empty() && text.back() != '\n' && *second)
        text += '\n';
    return text + second;
}

} // namespace

GlslangCompiler::GlslangCompiler()
{
    const glslang::Version version = glslang::GetVersion();
    // The blob's format is part of what the compiler gives, so its magic is in the name too.
    const std::vector<uint8_t> empty = encodeShaderProgram(ShaderProgram{});
    name = "glslang " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch) + version.flavor + " HLSL to SPIR-V 1.3, " +
           std::string(empty.begin(), empty.begin() + 8);
}

const std::string& GlslangCompiler::identity() const
{
    return name;
}

bool GlslangCompiler::compile(const CompileRequest& request, CompiledShader& out, std::string& reason) const
{
    ShaderProfile profile;
    if (!parseShaderProfile(request.profile, profile, reason))
        return false;
    if (profile.stage == ShaderStage::Library) {
        reason = "The profile \"" + request.profile +
                 "\" asks for a library of ray-tracing programs, which glslang's HLSL front end does not build.";
        return false;
    }
    std::string lines;
    if (!preamble(request, profile, lines, reason))
        return false;
    startGlslang();

    const EShLanguage stage = glslangStage(profile.stage);
    const bool debugInfo = (request.flags & compileDebugInfo) != 0;
    const auto messages = EShMessages(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslOffsets |
                                      (debugInfo ? int(EShMsgDebugInfo) : 0));
    glslang::TShader shader(stage);
    const char* text = request.source.data();
    const int length = int(request.source.size());
    const char* sourceName = "qv";
    shader.setStringsWithLengthsAndNames(&text, &length, &sourceName, 1);
    shader.setPreamble(lines.c_str());
    shader.setEntryPoint(request.entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    // SPIR-V 1.3, for Vulkan 1.1: the module glslang makes of a structured buffer (a Uniform
    // block decorated BufferBlock) is valid there and no later.
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_1);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_3);
    // Keeps each input's and output's semantic, in the SPIR-V and for the stage check.
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    shader.setAutoMapBindings(true);
    shader.setShiftBinding(glslang::EResUbo, registerClassBase(BindingKind::ConstantBlock));
    shader.setShiftBinding(glslang::EResTexture, registerClassBase(BindingKind::Resource));
    shader.setShiftBinding(glslang::EResSampler, registerClassBase(BindingKind::Sampler));
    shader.setShiftBinding(glslang::EResUav, registerClassBase(BindingKind::ReadWrite));
    shader.setShiftBinding(glslang::EResImage, registerClassBase(BindingKind::ReadWrite));
    shader.setShiftBinding(glslang::EResSsbo, registerClassBase(BindingKind::ReadWrite));
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        reason = compilerText(joinLogs(shader.getInfoLog(), shader.getInfoDebugLog()), request.source);
        return false;
    }
    if (shader.getIntermediate()->getNumEntryPoints() == 0) {
        reason = "The text has no entry point \"" + request.entryPoint + "\".";
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
        reason = compilerText(joinLogs(program.getInfoLog(), program.getInfoDebugLog()), request.source);
        return false;
    }
    // Inputs and outputs are reflected for every stage, not only a pipeline's ends.
    if (!program.buildReflection(EShReflectionIntermediateIO)) {
        reason = "glslang could not reflect the program.";
        return false;
    }
    const glslang::TIntermediate& code = *program.getIntermediate(stage);
    CompiledShader compiled;
    compiled.program.stage = profile.stage;
    compiled.program.entryPoint = request.entryPoint;
    if (!stageMatches(code, program, request, profile.stage, reason))
        return false;
    if (profile.stage == ShaderStage::Compute) {
        for (int dim = 0; dim < 3; ++dim)
            compiled.program.threadGroup[dim] = program.getLocalSize(dim);
    }
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    options.generateDebugInfo = debugInfo;
    // glslang's legalisation for HLSL: among others, it inlines the functions a resource is
    // passed to, since Vulkan takes no pointer to a buffer as a call's argument.
    options.disableOptimizer = false;
    glslang::GlslangToSpv(code, compiled.program.spirv, &logger, &options);
    SpirvModule module;
    if (!readSpirvModule(compiled.program.spirv, module, reason) ||
        !readShaderBindings(program, code, module, compiled.program.bindings, reason) ||
        !readShaderSignature(module, compiled.program.inputs, compiled.program.outputs, reason))
        return false;
    compiled.warnings = compilerText(
        joinLogs(joinLogs(shader.getInfoLog(), program.getInfoLog()).c_str(), logger.getAllMessages().c_str()),
        request.source);
    compiled.blob = encodeShaderProgram(compiled.program);
    out = std::move(compiled);
    return true;
}

} // namespace qv::plat::gfx
