#include "program_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "function_writer.h"

namespace qv::gen {

namespace {

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08Xu", value);
    return text;
}

// A C++ string literal of the text.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Writes the file only when its text changed, so that a lift run again rebuilds nothing
// it need not.
[[nodiscard]] bool writeText(const std::filesystem::path& path, const std::string& text, std::string& reason)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const std::string old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (old == text)
                return true;
        }
    }
    const std::filesystem::path temporary = path.string() + ".tmp";
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        reason = "The file " + temporary.string() + " can't be written";
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        reason = "The file " + path.string() + " can't be written: " + error.message();
        return false;
    }
    return true;
}

std::string publicHeader(const LiftNames& names)
{
    return "#pragma once\n// Made by tools/gen; do not edit.\n\nnamespace qv::rec {\nstruct LiftedProgram;\n}\n\n"
           "namespace qv::lifted {\n\n// The lifted program " +
           quoted(names.programName) +
           "; a program or test registers it in its runtime.\nconst qv::rec::LiftedProgram& " + names.name +
           "();\n\n"
           "} // namespace qv::lifted\n";
}

std::string codeNamespace(const LiftNames& names)
{
    return "qv::lifted::" + names.name + "_code";
}

std::string codeHeader(const LiftNames& names, const LiftPlan& plan)
{
    std::string text = "#pragma once\n// Made by tools/gen; do not edit.\n\n#include <cstdint>\n\n"
                       "#include \"console/cpu_context.h\"\n#include \"console/lifted_capture.h\"\n"
                       "#include \"console/lifted_ops.h\"\n#include \"console/lifted_program.h\"\n"
                       "#include \"console/lifted_runtime.h\"\n\nnamespace " +
                       codeNamespace(names) +
                       " {\n\nusing namespace qv::rec;\n\n"
                       "// One slot per lifted function; a non-null slot replaces the function's body.\n"
                       "extern LiftedFunction hooks[" +
                       std::to_string(plan.functions.size()) + "];\n\n";
    for (const GuestFunction& f : plan.functions)
        text += "void " + functionSymbol(f) + "(CpuContext& ctx);\n";
    text += "\n} // namespace " + codeNamespace(names) + "\n";
    return text;
}

std::string entryRow(const LiftInput& input, const GuestFunction& f, bool hashed)
{
    const CodeSpace& space = spaceOf(input, f.space);
    const uint32_t hash = hashed ? hashWords(space, f.address, 8) : 0;
    char text[160];
    std::snprintf(text, sizeof text, "    {%s, %s, %s, %uu, %s, %uu},\n", hex(f.address).c_str(),
                  functionSymbol(f).c_str(), hex(space.word(f.address)).c_str(), f.hookIndex, hex(hash).c_str(),
                  hashed && hash ? 8u : 0u);
    return text;
}

std::string textList(const char* name, const std::vector<std::string>& texts)
{
    if (texts.empty())
        return "";
    std::string text = std::string("const char* const ") + name + "[] = {";
    for (std::size_t i = 0; i < texts.size(); ++i)
        text += (i ? ", " : "") + quoted(texts[i]);
    return text + "};\n";
}

std::string tablesSource(const LiftNames& names, const LiftInput& input, const LiftPlan& plan)
{
    std::string text = "// Made by tools/gen; do not edit.\n#include \"lift/" + names.name + ".h\"\n\n#include \"" +
                       names.name + "_code.h\"\n\nnamespace " + codeNamespace(names) + " {\n\nLiftedFunction hooks[" +
                       std::to_string(plan.functions.size()) + "] = {};\n\nnamespace {\n\n";
    std::size_t mainCount = 0;
    text += "const LiftedEntry mainEntries[] = {\n";
    for (const GuestFunction& f : plan.functions) {
        if (f.space == mainSpace) {
            text += entryRow(input, f, false);
            ++mainCount;
        }
    }
    text += "};\n\n";
    uint32_t regionStart = names.overlayRegionStart, regionEnd = names.overlayRegionEnd;
    if (regionStart == 0 && regionEnd == 0 && !input.overlays.empty()) {
        regionStart = input.overlays.front().base;
        for (const CodeSpace& o : input.overlays) {
            regionStart = std::min(regionStart, o.base);
            regionEnd = std::max(regionEnd, o.end());
        }
    }
    std::string overlayRows;
    for (std::size_t i = 0; i < input.overlays.size(); ++i) {
        std::size_t count = 0;
        std::string rows;
        for (const GuestFunction& f : plan.functions) {
            if (f.space == int(i)) {
                rows += entryRow(input, f, true);
                ++count;
            }
        }
        const std::string table = "overlay" + std::to_string(i) + "Entries";
        if (count)
            text += "const LiftedEntry " + table + "[] = {\n" + rows + "};\n\n";
        overlayRows += "    {" + (count ? table : std::string("nullptr")) + ", " + std::to_string(count) + ", 0, 0, " +
                       quoted(input.overlays[i].name) + "},\n";
    }
    if (!overlayRows.empty())
        text += "const LiftedOverlay overlays[] = {\n" + overlayRows + "};\n\n";
    text += textList("serials", names.serials);
    text += textList("seedFiles", names.seedFiles);
    text += "const LiftedExecutable executables[] = {\n    {" + quoted(names.executableName) + ", " +
            hex(input.main.base) + ", " + hex(input.main.end()) + ", 0, 0, 1},\n};\n\n";
    auto pointer = [](bool any, const char* name) { return any ? std::string(name) : std::string("nullptr"); };
    text += "const LiftedProgram program = {\n";
    text += "    " + quoted(names.programName) + ",\n";
    text += "    " + pointer(!names.serials.empty(), "serials") + ", " + std::to_string(names.serials.size()) + ",\n";
    text += "    mainEntries, " + std::to_string(mainCount) + ",\n";
    text += "    " + pointer(!input.overlays.empty(), "overlays") + ", " + std::to_string(input.overlays.size()) +
            ",\n";
    text += "    " + hex(names.overlayMarker) + ", " + hex(regionStart) + ", " + hex(regionEnd) + ",\n";
    text += "    hooks, " + std::to_string(plan.functions.size()) + ",\n";
    text += "    {},\n";
    text += "    " + pointer(!names.seedFiles.empty(), "seedFiles") + ", " + std::to_string(names.seedFiles.size()) +
            ",\n";
    text += "    executables, 1,\n";
    text += "    " + (names.release.empty() ? std::string("nullptr") : quoted(names.release)) + ",\n};\n\n";
    text += "} // namespace\n\n} // namespace " + codeNamespace(names) + "\n\n";
    text += "const qv::rec::LiftedProgram& qv::lifted::" + names.name + "()\n{\n    return " + codeNamespace(names) +
            "::program;\n}\n";
    return text;
}

} // namespace

bool writeProgram(const std::string& out, const LiftNames& names, const LiftInput& input, const LiftPlan& plan,
                  int parts, std::vector<std::string>& warnings, std::string& reason)
{
    const std::filesystem::path dir(out);
    if (!writeText(dir / "lift" / (names.name + ".h"), publicHeader(names), reason) ||
        !writeText(dir / (names.name + "_code.h"), codeHeader(names, plan), reason) ||
        !writeText(dir / (names.name + "_tables.cpp"), tablesSource(names, input, plan), reason))
        return false;
    // Functions go to the parts in address order, the parts about equal in size.
    std::vector<std::string> bodies(std::size_t(std::max(parts, 1)));
    std::vector<std::size_t> sizes(bodies.size(), 0);
    std::size_t total = 0;
    std::vector<std::string> texts;
    for (const GuestFunction& f : plan.functions) {
        texts.push_back(writeFunction(input, plan, f, warnings));
        total += texts.back().size();
    }
    const std::size_t share = total / bodies.size() + 1;
    std::size_t part = 0;
    for (const std::string& t : texts) {
        if (sizes[part] >= share && part + 1 < bodies.size())
            ++part;
        bodies[part] += "\n" + t;
        sizes[part] += t.size();
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const std::string text = "// Made by tools/gen; do not edit.\n#include \"" + names.name +
                                 "_code.h\"\n\n"
                                 "namespace " +
                                 codeNamespace(names) + " {\n" + bodies[i] + "\n} // namespace " +
                                 codeNamespace(names) + "\n";
        if (!writeText(dir / (names.name + "_part" + std::to_string(i) + ".cpp"), text, reason))
            return false;
    }
    return true;
}

} // namespace qv::gen
