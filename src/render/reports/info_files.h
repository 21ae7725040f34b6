#pragma once
// The topics of `renderer info` that write files, read off the topic's text as the two
// Direct3D backends read it: the path each names, and whether it is a file (with the names
// written beside it), a prefix of several files, or a folder the topic fills with files of
// its own naming. The debug server checks these paths before it asks the renderer, so the
// table names every topic of either backend that writes.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// What one topic is to write.
struct InfoTopicFiles {
    // The topic's words before the path ("dumpmirror", "textures export").
    std::string topic;
    // The path as the topic names it, never trimmed.
    std::string path;
    // A folder the topic writes its own files into (path/NAME.bin, a texture store).
    bool folder = false;
    // Otherwise the files it may write: the path itself, or the path with each ending.
    std::vector<std::string> files;
};

// `dumpset` and `dumpmirror` write the picture at the path and, when the set holds light
// in half floats, those bytes beside it under this ending.
inline constexpr const char* setDumpHalfEnding = ".rgba16";

// The files `dumpguides PREFIX` writes: the prefix followed by each of these.
namespace guide_ending {
inline constexpr const char* albedo = "-albedo.ppm";
inline constexpr const char* specular = "-specular.ppm";
inline constexpr const char* normal = "-normal.rgba16";
inline constexpr const char* hit = "-hit.r16";
inline constexpr const char* colour = "-colour.rgba16";
inline constexpr const char* motion = "-motion.rg16";
inline constexpr const char* shade = "-shade.rgba16";
inline constexpr const char* over = "-over.rgba16";
inline constexpr const char* out = "-out.rgba16";
inline constexpr std::array<const char*, 9> all = {albedo, specular, normal, hit, colour, motion, shade, over, out};
} // namespace guide_ending

// The words of `canopy KIND PATH` after "canopy ": the kind as "%u" reads it, and the path
// after the blanks that follow it, at most 511 characters, up to a line feed; false when
// either is missing. The Direct3D 11 backend's canopy topic reads its words through it.
bool readCanopyWords(const std::string& words, unsigned& kind, std::string& path);

// The topic a `renderer` command's arguments ask about: the text after "info" and one more
// character (the arguments from character 5), empty when nothing follows; no value when the
// arguments do not begin with "info". The host's renderer command reads them the same way.
std::optional<std::string> rendererInfoTopic(const std::string& arguments);

// What the topic writes; no value for a topic that writes nothing (the refusals of
// `textures export` included, which write nothing either).
std::optional<InfoTopicFiles> infoTopicFiles(const std::string& topic);

} // namespace qv
