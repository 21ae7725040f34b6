#include "model/gltf_document.h"

#include <cmath>

namespace qv::gltf {

uint64_t countOf(double number)
{
    if (std::isnan(number) || number >= 18446744073709551616.0 || number < -9223372036854775808.0)
        return UINT64_MAX;
    if (number < 0)
        return uint64_t(int64_t(number));
    return uint64_t(number);
}

bool viewBytes(DocReader& reader, int32_t view, uint64_t offset, const uint8_t*& data, uint64_t& stride,
               uint64_t& length, const std::string& label)
{
    const json::Value* views = json::memberArray(reader.root, "bufferViews");
    if (!views || view < 0 || size_t(view) >= views->elements.size())
        return reader.fail(label + ": no buffer view " + std::to_string(view));
    const json::Value& element = views->elements[size_t(view)];
    const json::Value* buffer = json::member(element, "buffer");
    const int32_t index = buffer && buffer->kind == json::Kind::Number ? json::toInt32(buffer->number) : -1;
    if (element.kind != json::Kind::Object || index < 0 || size_t(index) >= reader.buffers.size())
        return reader.fail(label + ": buffer view " + std::to_string(view) + " names no buffer");
    const std::vector<uint8_t>& bytes = reader.buffers[size_t(index)];
    const uint64_t byteOffset = countOf(json::memberNumber(element, "byteOffset", 0));
    const uint64_t byteLength = countOf(json::memberNumber(element, "byteLength", 0));
    // Compared as a subtraction so that the sum cannot wrap.
    if (byteOffset > bytes.size() || byteLength > bytes.size() - byteOffset)
        return reader.fail(label + ": buffer view " + std::to_string(view) + " runs past the end of buffer " +
                           std::to_string(index));
    if (offset > byteLength)
        return reader.fail(label + ": an accessor's offset is past the end of buffer view " + std::to_string(view));
    data = bytes.data() + byteOffset + offset;
    stride = countOf(json::memberNumber(element, "byteStride", 0));
    length = byteLength - offset;
    return true;
}

} // namespace qv::gltf
