#pragma once

// The reading of one glTF document's JSON into an asset: the state the document, accessor,
// material and primitive readers share, and the document reader's helpers.

#include "formats/json_value.h"
#include "model/gltf_asset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::gltf {

struct DocReader {
    json::Value root;
    Asset* asset = nullptr;
    std::vector<std::vector<uint8_t>> buffers; // each cut to its byteLength
    std::string error;

    // Keeps the first failure only; always false.
    bool fail(const std::string& text);
};

// A number from the document taken as an unsigned 64-bit count: truncated toward zero, a
// negative one wrapping round to a huge count; NaN and numbers beyond the range give the
// largest count.
uint64_t countOf(double number);

// json is the document's text, binary the GLB's binary chunk (empty for a .gltf). On
// failure error, when given, receives the asset's source, ": " and the failure's words.
[[nodiscard]] bool readDocument(const std::string& json, const std::vector<uint8_t>& binary, const ReadFile& resources,
                                Asset& asset, std::string* error, const LoadOptions& options);

// The bytes of buffer view `view` from offset bytes into it: data inside the reader's
// buffers, the view's byteStride (0 when absent) and the bytes from there to the view's end.
[[nodiscard]] bool viewBytes(DocReader& reader, int32_t view, uint64_t offset, const uint8_t*& data, uint64_t& stride,
                             uint64_t& length, const std::string& label);

// The content a "uri" stands for: a base64 data URI, or a file read through resources.
// A file name that leads out of the model's folder is refused.
[[nodiscard]] bool readUri(const std::string& uri, const ReadFile& resources, std::vector<uint8_t>& bytes,
                           std::string* mediaType, std::string& reason);

// Each '%' with two hexadecimal digits becomes that byte; any other '%' stays.
std::string decodePercents(const std::string& uri);

// Width and height from a PNG's header, without decoding.
[[nodiscard]] bool pngSize(const std::vector<uint8_t>& bytes, int32_t& width, int32_t& height);

// Area-weighted vertex normals from the triangle list.
void makeNormals(Primitive& primitive);

// Tangents from the texture coordinates of set 1 (uv1) or any other value (uv0).
void makeTangents(Primitive& primitive, int32_t texCoordSet);

} // namespace qv::gltf
