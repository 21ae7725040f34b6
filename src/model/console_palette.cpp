#include "model/console_palette_reader.h"
#include "model/model_asset.h"

#include "base/number_text.h"

namespace qv {

namespace {

using json::Kind;
using json::Value;

bool paletteArrayOf(const Value* value, size_t n)
{
    return value && value->kind == Kind::Array && value->elements.size() == n;
}

bool nonEmptyText(const Value* value)
{
    return value && value->kind == Kind::String && !value->text.empty();
}

// A number of the object kept in 16 bits, as the console keeps it.
uint16_t paletteWord(const Value& value)
{
    return uint16_t(json::toInt32(value.number));
}

// The indices image's bytes, read beside the model.
bool readIndicesImage(const std::string& name, const ModelAsset& model, const gltf::ReadFile& readFile,
                      std::vector<uint8_t>& bytes)
{
    if (readFile)
        return readFile(name, bytes, nullptr);
    const size_t slash = model.name.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string(".") : model.name.substr(0, slash + 1);
    return gltf::detail::folderFiles(folder)(name, bytes, nullptr);
}

} // namespace

void readConsolePalette(const json::Value& extras, const ModelAsset& model, const gltf::ReadFile& readFile,
                        const gltf::DecodePng& decodePng, ModelAsset::ConsolePalette& palette, std::string& reason)
{
    const Value* object = json::member(extras, "console_palette");
    if (!object)
        return;
    palette = ModelAsset::ConsolePalette();
    ConsolePaletteReader reader(reason, palette);
    if (object->kind != Kind::Object)
        return reader.fail("console_palette is not an object");
    const Value* words = json::member(*object, "words");
    if (!paletteArrayOf(words, 16) && !paletteArrayOf(words, 256))
        return reader.fail("console_palette: words is not 16 or 256 words");
    const Value* clut = json::member(*object, "clut");
    const Value* island = json::member(*object, "island");
    const Value* tpage = json::member(*object, "tpage");
    const Value* indices = json::member(*object, "indices");
    if (!paletteArrayOf(clut, 2) || !paletteArrayOf(island, 4) || !nonEmptyText(tpage) || !nonEmptyText(indices))
        return reader.fail("console_palette without clut, island, tpage and indices");
    uint32_t page = 0;
    if (!readWholeUint32(tpage->text, 16, page))
        page = 0;
    palette.tpage = uint16_t(page);
    palette.clutX = paletteWord(clut->elements[0]);
    palette.clutY = paletteWord(clut->elements[1]);
    palette.islandX0 = paletteWord(island->elements[0]);
    palette.islandY0 = paletteWord(island->elements[1]);
    palette.islandX1 = paletteWord(island->elements[2]);
    palette.islandY1 = paletteWord(island->elements[3]);
    for (const Value& word : words->elements)
        palette.words.push_back(paletteWord(word));
    const Value* wrap = json::member(*object, "wrap");
    if (paletteArrayOf(wrap, 2) && wrap->elements[0].kind == Kind::Bool && wrap->elements[1].kind == Kind::Bool) {
        palette.wrapU = wrap->elements[0].flag;
        palette.wrapV = wrap->elements[1].flag;
    }
    if (const Value* semi = json::member(*object, "semi"); semi && semi->kind == Kind::Bool)
        palette.semi = semi->flag;

    const uint16_t mode = palette.tpage & 0x180;
    const bool agree = palette.islandX0 < palette.islandX1 && palette.islandY0 < palette.islandY1 &&
                       palette.islandX1 <= 256 && palette.islandY1 <= 256 &&
                       ((mode == 0x000 && palette.words.size() == 16) ||
                        (mode == 0x080 && palette.words.size() == 256));
    if (!agree)
        return reader.fail("console_palette: island, tpage and words do not agree");

    std::vector<uint8_t> bytes;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    std::string decodeReason;
    if (!decodePng || !readIndicesImage(indices->text, model, readFile, bytes) ||
        !decodePng(bytes, indices->text, pixels, width, height, decodeReason))
        return reader.fail("console_palette: indices cannot be read");
    if (width != palette.islandX1 - palette.islandX0 || height != palette.islandY1 - palette.islandY0)
        return reader.fail("console_palette: indices is not the island's size");
    palette.indices.reserve(pixels.size());
    for (uint32_t pixel : pixels) {
        const uint8_t index = uint8_t(pixel & 0xFF); // red, the first byte in memory
        if (index >= palette.words.size())
            return reader.fail("console_palette: indices names an entry past the palette");
        palette.indices.push_back(index);
    }
    palette.valid = true;
}

} // namespace qv
