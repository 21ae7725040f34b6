#include "render/reports/info_files.h"

#include "render/pictures/texture_export.h"

#include <cstdint>
#include <cstdio>

namespace qv {

namespace {

enum class Writes : uint8_t { file, setPicture, guides, folder };

// The topics in no particular order: no two share a beginning, and no topic that either
// backend tries before them begins the same way, so the first that holds is the one the
// backend in force answers.
struct PathTopic {
    const char* prefix; // with its closing blank; the path is the rest of the topic
    Writes writes;
};

constexpr PathTopic pathTopics[] = {
    {"dumpdepth ", Writes::file},     {"dumplinear ", Writes::folder},     {"modeldump ", Writes::folder},
    {"terraindump ", Writes::folder}, {"hazedump ", Writes::folder},       {"dumpmotion ", Writes::file},
    {"dumpmask ", Writes::file},      {"dumpvrs ", Writes::file},          {"dumpset ", Writes::setPicture},
    {"dumpguides ", Writes::guides},  {"dumpmirror ", Writes::setPicture}, {"dumpraw ", Writes::file},
};

bool startsWith(const std::string& text, const std::string& word)
{
    return text.rfind(word, 0) == 0;
}

InfoTopicFiles filesOf(std::string topic, std::string path, Writes writes)
{
    InfoTopicFiles files;
    files.topic = std::move(topic);
    files.path = std::move(path);
    switch (writes) {
    case Writes::file: files.files = {files.path}; break;
    case Writes::setPicture: files.files = {files.path, files.path + setDumpHalfEnding}; break;
    case Writes::guides:
        for (const char* ending : guide_ending::all)
            files.files.push_back(files.path + ending);
        break;
    case Writes::folder: files.folder = true; break;
    }
    return files;
}

} // namespace

bool readCanopyWords(const std::string& words, unsigned& kind, std::string& path)
{
    char read[512] = {};
    if (std::sscanf(words.c_str(), "%u %511[^\n]", &kind, read) < 2)
        return false;
    path = read;
    return true;
}

std::optional<std::string> rendererInfoTopic(const std::string& arguments)
{
    if (!startsWith(arguments, "info"))
        return std::nullopt;
    return arguments.size() >= 6 ? arguments.substr(5) : std::string();
}

std::optional<InfoTopicFiles> infoTopicFiles(const std::string& topic)
{
    for (const PathTopic& entry : pathTopics) {
        const std::string prefix = entry.prefix;
        if (startsWith(topic, prefix))
            return filesOf(prefix.substr(0, prefix.size() - 1), topic.substr(prefix.size()), entry.writes);
    }
    if (startsWith(topic, "canopy ")) {
        unsigned kind = 0;
        std::string path;
        if (!readCanopyWords(topic.substr(7), kind, path))
            return std::nullopt;
        return filesOf("canopy", path, Writes::file);
    }
    // The words after "textures " as the shared textures word hands them to the export.
    if (startsWith(topic, "textures ")) {
        const std::optional<ExportWords> words = readExportWords(topic.size() > 9 ? topic.substr(9) : std::string());
        if (!words || !words->refusal.empty())
            return std::nullopt;
        return filesOf("textures export", words->folder, Writes::folder);
    }
    return std::nullopt;
}

} // namespace qv
