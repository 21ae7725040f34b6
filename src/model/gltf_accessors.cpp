#include "model/gltf_accessors.h"

#include "base/bytes.h"
#include "model/gltf_document.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::gltf {

namespace {

using json::Kind;
using json::Value;

// An accessor's list is sized from its count before any data backs it (a sparse block may
// stand without a buffer view), so the count is capped: 64 Mi floats, 256 MiB.
constexpr uint64_t kMostValues = uint64_t(1) << 26;

struct Layout {
    int32_t componentType = 0;
    uint32_t componentBytes = 0;
    uint32_t components = 0;
    bool normalized = false;
    int32_t count = -1;
};

const Value* accessorValue(DocReader& reader, int32_t accessor)
{
    const Value* accessors = json::memberArray(reader.root, "accessors");
    if (!accessors || accessor < 0 || size_t(accessor) >= accessors->elements.size())
        return nullptr;
    return &accessors->elements[size_t(accessor)];
}

Layout layoutOf(const Value& element)
{
    Layout layout;
    layout.componentType = json::memberInt(element, "componentType", 0);
    layout.componentBytes = componentSize(layout.componentType);
    layout.components = typeComponents(json::memberText(element, "type", ""));
    const Value* normalized = json::member(element, "normalized");
    layout.normalized = normalized && normalized->kind == Kind::Bool && normalized->flag;
    layout.count = json::memberInt(element, "count", -1);
    return layout;
}

// The bytes count elements take, step apart, the last of them `last` bytes long; false
// when the sum would wrap round.
bool reach(uint64_t step, uint64_t count, uint64_t last, uint64_t& out)
{
    uint64_t product = 0;
    if (count == 0) {
        out = 0;
        return true;
    }
    if (__builtin_mul_overflow(step, count - 1, &product))
        return false;
    return !__builtin_add_overflow(product, last, &out);
}

float componentValue(const uint8_t* p, int32_t componentType, bool normalized)
{
    switch (componentType) {
    case 5120: {
        const float x = float(int8_t(p[0]));
        return normalized ? std::max(x / 127.0f, -1.0f) : x;
    }
    case 5121: {
        const float x = float(p[0]);
        return normalized ? x / 255.0f : x;
    }
    case 5122: {
        const float x = float(int16_t(le16(p)));
        return normalized ? std::max(x / 32767.0f, -1.0f) : x;
    }
    case 5123: {
        const float x = float(le16(p));
        return normalized ? x / 65535.0f : x;
    }
    case 5125: {
        const uint32_t x = le32(p);
        return normalized ? float(double(x) / 4294967295.0) : float(x);
    }
    default: {
        float x;
        const uint32_t bits = le32(p);
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    }
}

// Converts element e at address into values; a value that is not finite fails.
bool convertElement(DocReader& reader, const uint8_t* address, size_t e, const Layout& layout, int32_t wanted,
                    std::vector<float>& values, const std::string& label, int32_t accessor)
{
    for (uint32_t c = 0; c < layout.components; ++c) {
        const float value = componentValue(address + c * layout.componentBytes, layout.componentType,
                                           layout.normalized);
        if (!std::isfinite(value))
            return reader.fail(label + ": accessor " + std::to_string(accessor) + " holds a value that is not finite");
        values[e * size_t(wanted) + c] = value;
    }
    return true;
}

bool readSparse(DocReader& reader, const Value& sparse, const Layout& layout, int32_t wanted,
                std::vector<float>& values, const std::string& label, int32_t accessor)
{
    const std::string head = label + ": accessor " + std::to_string(accessor);
    const int32_t count = json::memberInt(sparse, "count", -1);
    const Value* indices = json::member(sparse, "indices");
    const Value* replaced = json::member(sparse, "values");
    if (sparse.kind != Kind::Object || count < 0 || !indices || !replaced)
        return reader.fail(head + " has a sparse block without its count, indices or values");
    const int32_t indexType = json::memberInt(*indices, "componentType", 0);
    if (indexType != 5121 && indexType != 5123 && indexType != 5125)
        return reader.fail(head + "'s sparse indices are not unsigned integers");
    const uint32_t indexBytes = componentSize(indexType);
    const uint8_t* indexData = nullptr;
    const uint8_t* valueData = nullptr;
    uint64_t stride = 0;
    uint64_t indexLength = 0;
    uint64_t valueLength = 0;
    if (!viewBytes(reader, json::memberInt(*indices, "bufferView", -1),
                   countOf(json::memberNumber(*indices, "byteOffset", 0)), indexData, stride, indexLength, label) ||
        !viewBytes(reader, json::memberInt(*replaced, "bufferView", -1),
                   countOf(json::memberNumber(*replaced, "byteOffset", 0)), valueData, stride, valueLength, label))
        return false;
    const uint64_t elementBytes = uint64_t(layout.components) * layout.componentBytes;
    if (indexLength < uint64_t(count) * indexBytes || valueLength < uint64_t(count) * elementBytes)
        return reader.fail(head + "'s sparse block runs past its buffer views");
    for (uint64_t i = 0; i < uint64_t(count); ++i) {
        const uint8_t* p = indexData + i * indexBytes;
        const uint32_t index = indexBytes == 1 ? p[0] : indexBytes == 2 ? le16(p) : le32(p);
        if (index >= uint32_t(layout.count))
            return reader.fail(head + "'s sparse block names element " + std::to_string(index) + " of " +
                               std::to_string(layout.count));
        if (!convertElement(reader, valueData + i * elementBytes, index, layout, wanted, values, label, accessor))
            return false;
    }
    return true;
}

} // namespace

uint32_t componentSize(int32_t componentType)
{
    switch (componentType) {
    case 5120:
    case 5121: return 1;
    case 5122:
    case 5123: return 2;
    case 5125:
    case 5126: return 4;
    default: return 0;
    }
}

uint32_t typeComponents(const std::string& type)
{
    static const struct {
        const char* name;
        uint32_t components;
    } kTypes[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}};
    for (const auto& known : kTypes)
        if (type == known.name)
            return known.components;
    return 0;
}

bool readAccessorFloats(DocReader& reader, int32_t accessor, int32_t wanted, std::vector<float>& values,
                        const std::string& label, float fill)
{
    const std::string head = label + ": accessor " + std::to_string(accessor);
    const Value* element = accessorValue(reader, accessor);
    if (!element)
        return reader.fail(label + ": no accessor " + std::to_string(accessor));
    const Layout layout = layoutOf(*element);
    if (layout.componentBytes == 0 || layout.components == 0 || layout.count < 0)
        return reader.fail(head + " has no type, component type or count");
    if (layout.components > uint32_t(wanted))
        return reader.fail(head + " has " + std::to_string(layout.components) + " components where " +
                           std::to_string(wanted) + " were expected");
    if (layout.components > 4 && layout.componentType != 5126)
        return reader.fail(label + ": a matrix accessor that is not float");
    const size_t count = size_t(layout.count);
    const uint64_t elementBytes = uint64_t(layout.components) * layout.componentBytes;
    const uint8_t* data = nullptr;
    uint64_t step = 0;
    const Value* view = json::member(*element, "bufferView");
    if (view) {
        uint64_t stride = 0;
        uint64_t length = 0;
        // A negative offset, widened as a signed number, is huge and fails in viewBytes.
        const uint64_t offset = uint64_t(int64_t(json::memberInt(*element, "byteOffset", 0)));
        if (!viewBytes(reader, json::toInt32(view->number), offset, data, stride, length, label))
            return false;
        step = stride != 0 ? stride : elementBytes;
        uint64_t needed = 0;
        if (count != 0 && (!reach(step, count, elementBytes, needed) || length < needed))
            return reader.fail(head + " runs past the end of its buffer view");
    }
    if (uint64_t(count) * uint64_t(wanted) > kMostValues)
        return reader.fail(head + " has more elements than this reader takes");
    values.assign(count * size_t(wanted), 0.0f);
    for (size_t e = 0; e < count; ++e)
        for (int32_t c = int32_t(layout.components); c < wanted; ++c)
            values[e * size_t(wanted) + size_t(c)] = fill;
    if (view)
        for (size_t e = 0; e < count; ++e)
            if (!convertElement(reader, data + step * e, e, layout, wanted, values, label, accessor))
                return false;
    if (const Value* sparse = json::member(*element, "sparse"))
        return readSparse(reader, *sparse, layout, wanted, values, label, accessor);
    return true;
}

bool readIndices(DocReader& reader, int32_t accessor, uint64_t vertexCount, std::vector<uint32_t>& indices)
{
    const std::string head = "indices: accessor " + std::to_string(accessor);
    const Value* element = accessorValue(reader, accessor);
    if (!element)
        return reader.fail("indices: no accessor " + std::to_string(accessor));
    if (json::member(*element, "sparse"))
        return reader.fail(head + " is sparse, which this reader does not read");
    const int32_t componentType = json::memberInt(*element, "componentType", 0);
    if (componentType != 5121 && componentType != 5123 && componentType != 5125)
        return reader.fail(head + " is not an unsigned integer");
    if (json::memberText(*element, "type", "") != "SCALAR")
        return reader.fail(head + " is not SCALAR");
    const int32_t count = json::memberInt(*element, "count", -1);
    if (count < 0)
        return reader.fail(head + " has no count");
    const Value* view = json::member(*element, "bufferView");
    if (!view)
        return reader.fail(head + " has no buffer view");
    const uint8_t* data = nullptr;
    uint64_t stride = 0;
    uint64_t length = 0;
    const uint64_t offset = uint64_t(int64_t(json::memberInt(*element, "byteOffset", 0)));
    if (!viewBytes(reader, json::toInt32(view->number), offset, data, stride, length, "indices"))
        return false;
    const uint32_t indexBytes = componentSize(componentType);
    const uint64_t step = stride != 0 ? stride : indexBytes;
    uint64_t needed = 0;
    if (count != 0 && (!reach(step, uint64_t(count), indexBytes, needed) || length < needed))
        return reader.fail(head + " runs past its buffer view");
    indices.resize(size_t(count));
    for (size_t i = 0; i < size_t(count); ++i) {
        const uint8_t* p = data + step * i;
        const uint32_t index = indexBytes == 1 ? p[0] : indexBytes == 2 ? le16(p) : le32(p);
        if (index >= vertexCount)
            return reader.fail(head + " names vertex " + std::to_string(index) + " of " + std::to_string(vertexCount));
        indices[i] = index;
    }
    return true;
}

} // namespace qv::gltf
