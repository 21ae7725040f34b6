#include "model/gltf_asset.h"

#include "base/bytes.h"
#include "model/gltf_document.h"

#include <cstdio>

namespace qv::gltf {

namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;     // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A;    // "JSON"
constexpr uint32_t kBinaryChunk = 0x004E4942;  // "BIN\0"
constexpr size_t kGlbHeader = 12;

// The JSON text and the binary chunk of a GLB container; fails with words that begin ": ".
bool walkGlb(const std::vector<uint8_t>& file, std::string& json, std::vector<uint8_t>& binary, std::string& words)
{
    const uint32_t version = le32(file.data() + 4);
    if (version != 2) {
        words = ": GLB version " + std::to_string(version) + "; this reader reads 2";
        return false;
    }
    const uint64_t length = le32(file.data() + 8);
    if (length > file.size()) {
        words = ": the GLB says it is " + std::to_string(length) + " bytes and the file is " +
                std::to_string(file.size());
        return false;
    }
    if (length < 20) {
        words = ": a GLB with no JSON chunk";
        return false;
    }
    bool first = true;
    for (uint64_t at = kGlbHeader; length - at >= 8;) {
        const uint64_t chunkLength = le32(file.data() + at);
        const uint32_t chunkType = le32(file.data() + at + 4);
        const uint64_t end = at + 8 + chunkLength;
        if (end > length) {
            words = ": a GLB chunk runs past the end of the file";
            return false;
        }
        const uint8_t* data = file.data() + at + 8;
        if (first) {
            if (chunkType != kJsonChunk) {
                words = ": the first GLB chunk is not JSON";
                return false;
            }
            json.assign(reinterpret_cast<const char*>(data), size_t(chunkLength));
            first = false;
        } else if (chunkType == kBinaryChunk && binary.empty()) {
            binary.assign(data, data + chunkLength);
        }
        at = end;
    }
    if (json.empty()) {
        words = ": a GLB with no JSON chunk";
        return false;
    }
    return true;
}

size_t folderPartLength(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

bool load(const std::string& name, const ReadFile& readFile, Asset& asset, std::string* error,
          const LoadOptions& options, const std::string& label)
{
    asset = Asset{};
    asset.source = label.empty() ? name : label;
    std::vector<uint8_t> file;
    std::string reason;
    if (!readFile(name, file, &reason)) {
        if (error)
            *error = reason.empty() ? "cannot read " + asset.source : reason;
        return false;
    }
    ReadFile resources = readFile;
    if (const size_t folderLength = folderPartLength(name); folderLength > 0) {
        const std::string folder = name.substr(0, folderLength);
        resources = [readFile, folder](const std::string& inner, std::vector<uint8_t>& bytes, std::string* why) {
            return readFile(folder + inner, bytes, why);
        };
    }
    bool read = false;
    if (file.size() < kGlbHeader || le32(file.data()) != kGlbMagic) {
        read = readDocument(std::string(file.begin(), file.end()), {}, resources, asset, error, options);
    } else {
        std::string json;
        std::vector<uint8_t> binary;
        std::string words;
        if (!walkGlb(file, json, binary, words)) {
            if (error)
                *error = asset.source + words;
            return false;
        }
        file = {};
        read = readDocument(json, binary, resources, asset, error, options);
    }
    if (read)
        asset.readFile = std::move(resources);
    return read;
}

bool loadFile(const std::string& path, Asset& asset, std::string* error, const LoadOptions& options)
{
    // Split as text, so that a backslash parts the folder from the name as a '/' does.
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    return load(name, detail::folderFiles(folder), asset, error, options, path);
}

namespace detail {

ReadFile folderFiles(const std::filesystem::path& folder)
{
    return [folder](const std::string& name, std::vector<uint8_t>& bytes, std::string* error) {
        const std::filesystem::path joined = folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
        const auto fail = [&] {
            if (error) {
                const std::u8string text = joined.u8string();
                *error = "cannot read " + std::string(text.begin(), text.end());
            }
            return false;
        };
        std::FILE* file = std::fopen(joined.c_str(), "rb");
        if (!file)
            return fail();
        long size = -1;
        if (std::fseek(file, 0, SEEK_END) == 0)
            size = std::ftell(file);
        // The size is taken as a signed 32-bit count: 2 GiB or more is not read.
        if (size < 0 || size > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
            std::fclose(file);
            return fail();
        }
        bytes.resize(size_t(size));
        const size_t got = size > 0 ? std::fread(bytes.data(), 1, size_t(size), file) : 0;
        std::fclose(file);
        if (got != size_t(size)) {
            bytes.clear();
            return fail();
        }
        return true;
    };
}

} // namespace detail

int32_t Asset::findNode(const std::string& name) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name)
            return int32_t(i);
    return -1;
}

} // namespace qv::gltf
