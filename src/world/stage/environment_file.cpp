#include "world/stage/environment_file.h"

#include "platform/file_read.h"
#include "platform/os.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace qv {

namespace {

constexpr int kVersion = 2;

} // namespace

bool parseEnvironmentText(StageEnvironment& out, const std::string& path, std::string_view text, std::string& reason)
{
    out = StageEnvironment();
    StageEnvironment env;
    bool versionSeen = false;
    unsigned lineNumber = 0;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        std::istringstream words{std::string(line)};
        std::string word;
        if (!(words >> word))
            continue;
        auto invalid = [&] {
            reason = path + ":" + std::to_string(lineNumber) + ": invalid environment directive " + word;
            return false;
        };
        std::string extra;
        if (word == "version") {
            int version = 0;
            if (!(words >> version))
                return invalid();
            if (version == 1) {
                reason = path + ": version 1, from before 2026-09-27: its surface_gain has no 1/pi in it and its "
                                "mist is a layer on surfaces, not part of the medium, and neither converts without "
                                "the art that chose them - prepare the stage again (environment-seed), or carry its "
                                "values across by hand and write version 2";
                return false;
            }
            if (version != kVersion || words >> extra)
                return invalid();
            versionSeen = true;
            continue;
        }
        double number = 0.0;
        if (!(words >> number) || words >> extra)
            return invalid();
        const float value = float(number);
        if (word == "sun_elevation") {
            if (!std::isfinite(value) || value < -90.0f || value > 90.0f)
                return invalid();
            env.sunElevation = value;
            continue;
        }
        bool accepted = false;
        env.applyKey(word, value, accepted);
        if (!accepted)
            return invalid();
    }
    if (!versionSeen) {
        reason = path + ": missing version " + std::to_string(kVersion);
        return false;
    }
    env.present = true;
    env.updateDigest();
    out = env;
    return true;
}

bool readEnvironmentTxt(StageEnvironment& out, const std::string& path, std::string& reason)
{
    out = StageEnvironment();
    // A few lines of light and weather.
    constexpr plat::FileCap environmentCap{"an environment.txt", 1u << 20};
    std::vector<uint8_t> bytes;
    std::string why;
    const std::filesystem::path file(path);
    if (!plat::readFileInFolder(file.parent_path().empty() ? "." : file.parent_path(), file, environmentCap, bytes,
                                why)) {
        // No file is the default environment; one that is there but cannot be read whole
        // (no regular file, past its cap, cut off) is a failure.
        if (plat::nothingAt(file))
            return true;
        reason = "cannot read " + path;
        return false;
    }
    return parseEnvironmentText(out, path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                reason);
}

std::string environmentFileText(const StageEnvironment& env)
{
    std::ostringstream out;
    out.precision(9);
    out << "# Stage art and prepared atmospheric seed. Palette and sun direction are in stage.txt.\n";
    out << "version " << kVersion << '\n';
    env.writeKeys(out);
    if (env.hasSunElevation())
        out << "sun_elevation " << env.sunElevation << '\n';
    return out.str();
}

bool checkEnvironmentRanges(const StageEnvironment& env, std::string& reason)
{
    std::string name;
    env.firstOutOfRange(name);
    if (name.empty())
        return true;
    reason = "environment value " + name + " is outside its supported range";
    return false;
}

bool writeEnvironmentTxt(const StageEnvironment& env, const std::string& path, std::string& reason)
{
    if (!env.present) {
        std::error_code error;
        if (!std::filesystem::remove(path, error) && error) {
            reason = "cannot remove stale " + path + ": " + error.message();
            return false;
        }
        return true;
    }
    if (!checkEnvironmentRanges(env, reason))
        return false;
    std::string why;
    if (plat::writeFileAtomic(path, environmentFileText(env), why))
        return true;
    reason = "cannot write " + path + ": " + why;
    return false;
}

} // namespace qv
