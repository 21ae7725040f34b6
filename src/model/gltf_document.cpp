#include "model/gltf_document.h"

#include "model/gltf_accessors.h"
#include "model/gltf_failure.h"

#include <algorithm>

namespace qv::gltf {

namespace {

using json::Kind;
using json::Value;

std::string textOf(const Value& value)
{
    return value.kind == Kind::String ? value.text : std::string();
}

const Value* memberOfKind(const Value& value, const char* name, Kind kind)
{
    const Value* found = json::member(value, name);
    return found && found->kind == kind ? found : nullptr;
}

bool isDataUri(const std::string& uri)
{
    return uri.size() > 4 && uri.compare(0, 5, "data:") == 0;
}

// Each element's number (0 for an element of another kind) into exactly n doubles, when
// the member is an Array of n elements.
void readExactDoubles(const Value& node, const char* name, double* out, size_t n)
{
    const Value* array = json::memberArray(node, name);
    if (!array || array->elements.size() != n)
        return;
    for (size_t i = 0; i < n; ++i)
        out[i] = array->elements[i].number;
}

std::vector<float> floatsOf(const Value* array)
{
    std::vector<float> out;
    if (array)
        for (const Value& element : array->elements)
            out.push_back(float(element.number));
    return out;
}

std::vector<int32_t> indicesOf(const Value* array)
{
    std::vector<int32_t> out;
    if (array)
        for (const Value& element : array->elements)
            out.push_back(json::toInt32(element.number));
    return out;
}

bool readHeader(DocReader& reader)
{
    Asset& asset = *reader.asset;
    const Value* header = memberOfKind(reader.root, "asset", Kind::Object);
    if (!header)
        return reader.fail("no `asset` object, so not glTF");
    asset.version = json::memberText(*header, "version", "");
    asset.generator = json::memberText(*header, "generator", "");
    asset.copyright = json::memberText(*header, "copyright", "");
    if (asset.version.empty() || asset.version[0] != '2')
        return reader.fail("glTF version '" + asset.version + "'; this reader reads 2.x");
    if (const Value* used = json::memberArray(reader.root, "extensionsUsed"))
        for (const Value& element : used->elements)
            asset.extensionsUsed.push_back(textOf(element));
    if (const Value* required = json::memberArray(reader.root, "extensionsRequired"))
        for (const Value& element : required->elements) {
            asset.extensionsRequired.push_back(textOf(element));
            if (!extensionSupported(asset.extensionsRequired.back()))
                return reader.fail("requires the extension " + asset.extensionsRequired.back() +
                                   ", which this reader does not implement (docs/AIRCRAFT.md 1 lists what it does)");
        }
    return true;
}

bool readBuffers(DocReader& reader, const std::vector<uint8_t>& binary, const ReadFile& resources)
{
    const Value* buffers = json::memberArray(reader.root, "buffers");
    if (!buffers)
        return true;
    for (size_t k = 0; k < buffers->elements.size(); ++k) {
        const Value& buffer = buffers->elements[k];
        const std::string uri = json::memberText(buffer, "uri", "");
        std::vector<uint8_t> bytes;
        if (!uri.empty()) {
            std::string reason;
            if (!readUri(uri, resources, bytes, nullptr, reason))
                return reader.fail("buffer " + std::to_string(k) + ": " + reason);
        } else if (k == 0 && !binary.empty()) {
            bytes = binary;
        } else {
            return reader.fail("buffer " + std::to_string(k) + " has no uri and there is no GLB binary chunk");
        }
        // A negative length, taken as unsigned, is huge and fails the test below.
        const uint64_t length = countOf(json::memberNumber(buffer, "byteLength", 0));
        // A file cut short is named, so the log says which file of the model it was.
        const std::string file = uri.empty() || isDataUri(uri) ? std::string() : " (" + uri + ")";
        if (length > bytes.size())
            return reader.fail("buffer " + std::to_string(k) + file + " is " + std::to_string(bytes.size()) +
                               " bytes where it says " + std::to_string(length));
        bytes.resize(size_t(length));
        reader.buffers.push_back(std::move(bytes));
    }
    return true;
}

void readSamplers(DocReader& reader)
{
    const Value* samplers = json::memberArray(reader.root, "samplers");
    if (!samplers)
        return;
    for (const Value& element : samplers->elements) {
        Sampler sampler;
        sampler.magFilter = json::memberInt(element, "magFilter", 0);
        sampler.minFilter = json::memberInt(element, "minFilter", 0);
        sampler.wrapS = json::memberInt(element, "wrapS", 10497);
        sampler.wrapT = json::memberInt(element, "wrapT", 10497);
        reader.asset->samplers.push_back(sampler);
    }
}

bool readImageData(DocReader& reader, const Value& element, size_t k, Image& image, const ReadFile& resources,
                   const LoadOptions& options)
{
    const std::string number = std::to_string(k);
    std::vector<uint8_t> bytes;
    if (!image.uri.empty()) {
        std::string mediaType;
        std::string reason;
        if (!readUri(image.uri, resources, bytes, &mediaType, reason)) {
            if (isDataUri(image.uri))
                return reader.fail("image " + number + ": " + reason);
            reader.asset->notes.push_back("image " + number + " (" + image.uri + "): " + reason +
                                          "; its slots are drawn without it");
            return true;
        }
        if (image.mimeType.empty())
            image.mimeType = mediaType;
    } else {
        const Value* view = json::member(element, "bufferView");
        if (!view)
            return reader.fail("image " + number + " has neither a uri nor a buffer view");
        const uint8_t* data = nullptr;
        uint64_t stride = 0;
        uint64_t length = 0;
        if (!viewBytes(reader, json::toInt32(view->number), 0, data, stride, length, "image"))
            return false;
        bytes.assign(data, data + length);
    }
    const std::string which = image.uri.empty() ? image.name : image.uri;
    if (bytes.size() < 8 || bytes[0] != 0x89 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') {
        const bool jpeg = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
        return reader.fail("image " + number + " (" + which + ") is " + (jpeg ? "a JPEG" : "not a PNG") +
                           "; this reader reads PNG textures only (docs/AIRCRAFT.md 2)");
    }
    if (options.keepEncodedImages) {
        image.bytes = std::move(bytes);
        if (!pngSize(image.bytes, image.width, image.height))
            return reader.fail("image " + number + " (" + which + "): no PNG header");
        return true;
    }
    std::string reason;
    if (!options.decodePng)
        return reader.fail("image " + number + ": no PNG decoder was given to the load");
    if (!options.decodePng(bytes, which, image.pixels, image.width, image.height, reason))
        return reader.fail("image " + number + ": " + reason);
    return true;
}

bool readImages(DocReader& reader, const ReadFile& resources, const LoadOptions& options)
{
    const Value* images = json::memberArray(reader.root, "images");
    if (!images)
        return true;
    for (size_t k = 0; k < images->elements.size(); ++k) {
        const Value& element = images->elements[k];
        Image image;
        image.name = json::memberText(element, "name", "");
        image.uri = json::memberText(element, "uri", "");
        image.mimeType = json::memberText(element, "mimeType", "");
        if (options.readImages && !readImageData(reader, element, k, image, resources, options))
            return false;
        reader.asset->images.push_back(std::move(image));
    }
    return true;
}

bool readTextures(DocReader& reader)
{
    const Value* textures = json::memberArray(reader.root, "textures");
    if (!textures)
        return true;
    Asset& asset = *reader.asset;
    for (size_t k = 0; k < textures->elements.size(); ++k) {
        const Value& element = textures->elements[k];
        Texture texture;
        texture.name = json::memberText(element, "name", "");
        texture.sampler = json::memberInt(element, "sampler", -1);
        texture.source = json::memberInt(element, "source", -1);
        if (texture.source < 0 || size_t(texture.source) >= asset.images.size())
            return reader.fail("texture " + std::to_string(k) +
                               " has no image this reader can use (a source in an extension it does not implement?)");
        if (texture.sampler >= 0 && size_t(texture.sampler) >= asset.samplers.size())
            return reader.fail("texture " + std::to_string(k) + " names sampler " + std::to_string(texture.sampler) +
                               ", which is not there");
        asset.textures.push_back(std::move(texture));
    }
    return true;
}

bool readMaterials(DocReader& reader)
{
    const Value* materials = json::memberArray(reader.root, "materials");
    if (!materials)
        return true;
    Asset& asset = *reader.asset;
    for (size_t k = 0; k < materials->elements.size(); ++k) {
        Material material;
        (void)readMaterial(reader, materials->elements[k], material);
        const TextureRef* refs[kCheckedTextures];
        checkedTextures(material, refs);
        for (const TextureRef* ref : refs)
            if (ref->index >= 0 && size_t(ref->index) >= asset.textures.size())
                return reader.fail("material " + std::to_string(k) + " (" + material.name + ") names texture " +
                                   std::to_string(ref->index) + ", which is not there");
        asset.materials.push_back(std::move(material));
    }
    return true;
}

bool readMeshes(DocReader& reader)
{
    const Value* meshes = json::memberArray(reader.root, "meshes");
    if (!meshes)
        return true;
    Asset& asset = *reader.asset;
    for (size_t k = 0; k < meshes->elements.size(); ++k) {
        const Value& element = meshes->elements[k];
        const std::string number = std::to_string(k);
        Mesh mesh;
        mesh.name = json::memberText(element, "name", "");
        mesh.weights = floatsOf(json::memberArray(element, "weights"));
        if (const Value* extras = json::member(element, "extras"))
            if (const Value* names = json::memberArray(*extras, "targetNames"))
                for (const Value& name : names->elements)
                    mesh.targetNames.push_back(textOf(name));
        const Value* primitives = json::memberArray(element, "primitives");
        if (!primitives)
            return reader.fail("mesh " + number + " has no primitives");
        for (const Value& primitive : primitives->elements)
            if (!readPrimitive(reader, primitive, mesh, k))
                return false;
        size_t most = 0;
        for (const Primitive& primitive : mesh.primitives)
            most = std::max(most, primitive.targets.size());
        for (const Primitive& primitive : mesh.primitives)
            if (primitive.targets.size() != most)
                return reader.fail("mesh " + number + "'s primitives have different numbers of morph targets");
        if (mesh.weights.size() < most)
            mesh.weights.resize(most, 0.0f);
        for (const Primitive& primitive : mesh.primitives)
            if (primitive.material >= 0 && size_t(primitive.material) >= asset.materials.size())
                return reader.fail("mesh " + number + " names material " + std::to_string(primitive.material) +
                                   ", which is not there");
        asset.meshes.push_back(std::move(mesh));
    }
    return true;
}

bool readNodes(DocReader& reader)
{
    const Value* nodes = json::memberArray(reader.root, "nodes");
    if (!nodes)
        return true;
    Asset& asset = *reader.asset;
    asset.nodes.resize(nodes->elements.size());
    for (size_t k = 0; k < nodes->elements.size(); ++k) {
        const Value& element = nodes->elements[k];
        Node& node = asset.nodes[k];
        node.name = json::memberText(element, "name", "");
        node.mesh = json::memberInt(element, "mesh", -1);
        if (node.mesh >= 0 && size_t(node.mesh) >= asset.meshes.size())
            return reader.fail("node " + std::to_string(k) + " names mesh " + std::to_string(node.mesh) +
                               ", which is not there");
        if (const Value* extras = json::member(element, "extras"))
            node.extras = *extras;
        if (const Value* matrix = json::memberArray(element, "matrix")) {
            if (matrix->elements.size() != 16)
                return reader.fail("node " + std::to_string(k) + " has a matrix of " +
                                   std::to_string(matrix->elements.size()) + " numbers");
            readExactDoubles(element, "matrix", node.matrix, 16);
            node.hasMatrix = true;
        }
        readExactDoubles(element, "translation", node.translation, 3);
        readExactDoubles(element, "rotation", node.rotation, 4);
        readExactDoubles(element, "scale", node.scale, 3);
        node.weights = floatsOf(json::memberArray(element, "weights"));
        node.children = indicesOf(json::memberArray(element, "children"));
    }
    return true;
}

bool linkNodes(DocReader& reader)
{
    std::vector<Node>& nodes = reader.asset->nodes;
    for (size_t k = 0; k < nodes.size(); ++k)
        for (const int32_t child : nodes[k].children) {
            if (child < 0 || size_t(child) >= nodes.size())
                return reader.fail("node " + std::to_string(k) + " names child " + std::to_string(child) +
                                   ", which is not there");
            if (nodes[size_t(child)].parent >= 0)
                return reader.fail("node " + std::to_string(child) + " has two parents");
            nodes[size_t(child)].parent = int32_t(k);
        }
    // Every node has one parent at most, so a node's chain upward either ends or runs into a
    // loop. Each node is settled once: the walk stops at a node already known.
    enum class Chain : uint8_t { Unknown, Walking, Ends, Loops };
    std::vector<Chain> chains(nodes.size(), Chain::Unknown);
    std::vector<size_t> path;
    for (size_t k = 0; k < nodes.size(); ++k) {
        path.clear();
        int32_t at = int32_t(k);
        Chain found = Chain::Ends;
        while (at >= 0) {
            const Chain state = chains[size_t(at)];
            if (state == Chain::Walking || state == Chain::Loops) {
                found = Chain::Loops;
                break;
            }
            if (state == Chain::Ends)
                break;
            chains[size_t(at)] = Chain::Walking;
            path.push_back(size_t(at));
            at = nodes[size_t(at)].parent;
        }
        for (const size_t walked : path)
            chains[walked] = found;
        if (chains[k] == Chain::Loops)
            return reader.fail("the node tree has a cycle through node " + std::to_string(k));
    }
    return true;
}

bool readScenes(DocReader& reader)
{
    Asset& asset = *reader.asset;
    if (const Value* scenes = json::memberArray(reader.root, "scenes"))
        for (size_t k = 0; k < scenes->elements.size(); ++k) {
            const Value& element = scenes->elements[k];
            Scene scene;
            scene.name = json::memberText(element, "name", "");
            scene.nodes = indicesOf(json::memberArray(element, "nodes"));
            for (const int32_t node : scene.nodes)
                if (node < 0 || size_t(node) >= asset.nodes.size())
                    return reader.fail("scene " + std::to_string(k) + " names node " + std::to_string(node) +
                                       ", which is not there");
            asset.scenes.push_back(std::move(scene));
        }
    asset.scene = json::memberInt(reader.root, "scene", asset.scenes.empty() ? -1 : 0);
    return true;
}

// The reference whose texture-coordinate set a material's tangents follow, or null when
// the material needs none.
const TextureRef* tangentSource(const Material& material)
{
    for (const TextureRef* ref : {&material.normalTexture, &material.clearcoatNormalTexture,
                                  &material.detailNormalTexture, &material.anisotropyTexture})
        if (ref->index >= 0)
            return ref;
    return material.hasAnisotropy ? &material.baseColorTexture : nullptr;
}

void finish(Asset& asset, const LoadOptions& options)
{
    for (Mesh& mesh : asset.meshes)
        for (Primitive& primitive : mesh.primitives) {
            if (primitive.normals.empty())
                makeNormals(primitive);
            if (!options.makeTangents || !primitive.tangents.empty() || primitive.material < 0)
                continue;
            if (const TextureRef* source = tangentSource(asset.materials[size_t(primitive.material)]))
                makeTangents(primitive, source->texCoord);
        }
}

} // namespace

bool DocReader::fail(const std::string& text)
{
    if (error.empty())
        error = text;
    return false;
}

bool readDocument(const std::string& json, const std::vector<uint8_t>& binary, const ReadFile& resources, Asset& asset,
                  std::string* error, const LoadOptions& options)
{
    DocReader reader;
    reader.asset = &asset;
    std::string jsonError;
    bool ok = json::parseText(json, reader.root, &jsonError);
    if (!ok)
        reader.fail(jsonError);
    else if (reader.root.kind != Kind::Object)
        ok = reader.fail("the document is not a JSON object");
    ok = ok && readHeader(reader) && readBuffers(reader, binary, resources);
    if (ok)
        readSamplers(reader);
    ok = ok && readImages(reader, resources, options) && readTextures(reader) && readMaterials(reader) &&
         readMeshes(reader) && readNodes(reader) && linkNodes(reader) && readScenes(reader);
    if (!ok)
        return GltfFailure{error, asset.source}.prefixMessage(reader.error);
    finish(asset, options);
    return true;
}

} // namespace qv::gltf
