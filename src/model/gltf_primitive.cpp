#include "model/gltf_primitive.h"

#include "model/gltf_accessors.h"
#include "model/gltf_document.h"

#include <algorithm>

namespace qv::gltf {

namespace {

using json::Kind;
using json::Value;

struct Stream {
    const char* name;
    int32_t components;
    float fill;
    std::vector<float> Primitive::*list;
};

constexpr Stream kStreams[] = {
    {"NORMAL", 3, 0.0f, &Primitive::normals},  {"TANGENT", 4, 1.0f, &Primitive::tangents},
    {"TEXCOORD_0", 2, 0.0f, &Primitive::uv0},  {"TEXCOORD_1", 2, 0.0f, &Primitive::uv1},
    {"COLOR_0", 4, 1.0f, &Primitive::colours},
};

struct TargetStream {
    const char* name;
    std::vector<float> MorphTarget::*list;
};

constexpr TargetStream kTargetStreams[] = {{"POSITION", &MorphTarget::positions},
                                           {"NORMAL", &MorphTarget::normals},
                                           {"TANGENT", &MorphTarget::tangents}};

int32_t accessorIndex(const Value& value)
{
    return json::toInt32(value.number);
}

// The triangle list of a strip or fan; a list is taken as it is.
void unroll(int32_t mode, const std::vector<uint32_t>& in, std::vector<uint32_t>& out)
{
    out.clear();
    if (in.size() < 3)
        return;
    out.reserve((in.size() - 2) * 3);
    for (size_t i = 2; i < in.size(); ++i) {
        if (mode == 6) {
            out.insert(out.end(), {in[0], in[i - 1], in[i]});
        } else if (i % 2 == 1) {
            // Every other triangle of a strip turns the other way; swapping keeps the winding.
            out.insert(out.end(), {in[i - 1], in[i - 2], in[i]});
        } else {
            out.insert(out.end(), {in[i - 2], in[i - 1], in[i]});
        }
    }
}

} // namespace

bool readPrimitive(DocReader& reader, const Value& value, Mesh& mesh, size_t meshIndex)
{
    const std::string number = std::to_string(meshIndex);
    const Value* modeValue = json::member(value, "mode");
    const int32_t mode = modeValue && modeValue->kind == Kind::Number ? json::toInt32(modeValue->number) : 4;
    if (mode != 4 && mode != 5 && mode != 6) {
        reader.asset->notes.push_back("mesh " + number + " (" + mesh.name + ") has a primitive of mode " +
                                      std::to_string(mode) +
                                      " (points or lines), which a model does not draw: left out");
        return true;
    }
    const Value* attributes = json::member(value, "attributes");
    if (!attributes || attributes->kind != Kind::Object)
        return reader.fail("mesh " + number + ": a primitive with no attributes");
    const Value* position = json::member(*attributes, "POSITION");
    if (!position)
        return reader.fail("mesh " + number + ": a primitive with no POSITION");
    Primitive primitive;
    primitive.material = json::memberInt(value, "material", -1);
    if (!readAccessorFloats(reader, accessorIndex(*position), 3, primitive.positions, "POSITION", 1.0f))
        return false;
    const size_t n = primitive.positions.size() / 3;
    for (const Stream& stream : kStreams) {
        const Value* accessor = json::member(*attributes, stream.name);
        if (!accessor)
            continue;
        std::vector<float>& list = primitive.*stream.list;
        if (!readAccessorFloats(reader, accessorIndex(*accessor), stream.components, list, stream.name, stream.fill))
            return false;
        if (list.size() / size_t(stream.components) != n)
            return reader.fail(std::string(stream.name) + " has a different vertex count from POSITION");
    }
    std::vector<uint32_t> indices;
    if (const Value* accessor = json::member(value, "indices")) {
        if (!readIndices(reader, accessorIndex(*accessor), n, indices))
            return false;
    } else {
        indices.resize(n);
        for (size_t i = 0; i < n; ++i)
            indices[i] = uint32_t(i);
    }
    if (mode == 4) {
        if (indices.size() % 3 != 0)
            return reader.fail("mesh " + number + ": a triangle list whose index count is not a multiple of three");
        primitive.indices = std::move(indices);
    } else {
        unroll(mode, indices, primitive.indices);
    }
    if (const Value* targets = json::memberArray(value, "targets"))
        for (const Value& element : targets->elements) {
            MorphTarget target;
            for (const TargetStream& stream : kTargetStreams) {
                const Value* accessor = json::member(element, stream.name);
                if (!accessor)
                    continue;
                std::vector<float>& list = target.*stream.list;
                if (!readAccessorFloats(reader, accessorIndex(*accessor), 3, list, stream.name, 0.0f))
                    return false;
                if (list.size() != n * 3)
                    return reader.fail(std::string("morph target ") + stream.name +
                                       " has a different vertex count from POSITION");
            }
            primitive.targets.push_back(std::move(target));
        }
    if (n > 0) {
        std::fill(std::begin(primitive.boundsMin), std::end(primitive.boundsMin), 1e30f);
        std::fill(std::begin(primitive.boundsMax), std::end(primitive.boundsMax), -1e30f);
        for (size_t v = 0; v < n; ++v)
            for (int axis = 0; axis < 3; ++axis) {
                const float x = primitive.positions[v * 3 + size_t(axis)];
                primitive.boundsMin[axis] = std::min(primitive.boundsMin[axis], x);
                primitive.boundsMax[axis] = std::max(primitive.boundsMax[axis], x);
            }
    }
    mesh.primitives.push_back(std::move(primitive));
    return true;
}

} // namespace qv::gltf
