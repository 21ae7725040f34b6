#pragma once

// The glTF corpus that tools/gltf_fixtures.py writes at build time, and the model readers
// set up over a document held in memory.

#include "model/gltf_document.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv::test {

// The corpus folder of one kind ("good", "broken" or "structure"), to be read only.
std::string corpusFolder(const std::string& kind);

// A copy of one kind of the corpus in folder, for a test that changes it.
void copyCorpus(const std::string& kind, const std::string& folder);

// A document reading over JSON text and buffers given here.
struct MemoryDocument {
    gltf::Asset asset;
    gltf::DocReader reader;

    MemoryDocument(const std::string& json, std::vector<std::vector<uint8_t>> buffers);
};

// A read-file callback over named byte strings, recording every name it is asked for.
struct MemoryFiles {
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;

    gltf::ReadFile reader();
};

std::vector<uint8_t> floatBytes(const std::vector<float>& values);

} // namespace qv::test
