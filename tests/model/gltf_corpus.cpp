#include "model/gltf_corpus.h"
#include "test_paths.h"

#include <cstring>
#include <filesystem>

namespace qv::test {

std::string corpusFolder(const std::string& kind)
{
    return std::string(QV_GLTF_CORPUS) + "/" + kind;
}

void copyCorpus(const std::string& kind, const std::string& folder)
{
    std::filesystem::copy(corpusFolder(kind), folder, std::filesystem::copy_options::recursive);
}

MemoryDocument::MemoryDocument(const std::string& json, std::vector<std::vector<uint8_t>> buffers)
{
    asset.source = "memory.gltf";
    reader.asset = &asset;
    reader.buffers = std::move(buffers);
    if (!json::parseText(json, reader.root, &reader.error))
        reader.error = "the test's own JSON does not parse: " + reader.error;
}

gltf::ReadFile MemoryFiles::reader()
{
    return [this](const std::string& name, std::vector<uint8_t>& bytes, std::string* error) {
        asked.push_back(name);
        const auto found = files.find(name);
        if (found == files.end()) {
            if (error)
                *error = "no file " + name;
            return false;
        }
        bytes.assign(found->second.begin(), found->second.end());
        return true;
    };
}

std::vector<uint8_t> floatBytes(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

} // namespace qv::test
