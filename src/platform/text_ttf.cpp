#include "platform/text_ttf.h"

#include "platform/surface.h"
#include "platform/window.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

namespace qv::plat {

namespace {

constexpr const char* kRegularFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

int32_t widthOf(TTF_Font* font, const std::string& line)
{
    int w = 0, h = 0;
    return font && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0 ? w : 0;
}

} // namespace

TtfTextDrawer::~TtfTextDrawer()
{
    for (auto& [key, font] : faces_)
        TTF_CloseFont(font);
    if (started_)
        TTF_Quit();
}

bool TtfTextDrawer::start(std::string& reason)
{
    if (!started_) {
        if (TTF_Init() != 0) {
            reason = std::string("the font engine would not start (") + TTF_GetError() + ")";
            return false;
        }
        started_ = true;
    }
    for (const char* path : {kRegularFace, kBoldFace}) {
        TTF_Font* font = TTF_OpenFont(path, 12);
        if (!font) {
            reason = std::string("the font ") + path + " cannot be opened (" + TTF_GetError() + ")";
            return false;
        }
        TTF_CloseFont(font);
    }
    return true;
}

TTF_Font* TtfTextDrawer::face(const Font& font)
{
    if (!started_)
        return nullptr;
    const bool bold = font.weight >= 600;
    const int32_t height = std::max(1, font.height);
    auto found = faces_.find({height, bold});
    if (found != faces_.end())
        return found->second;
    // At SDL_ttf's 72 points an inch a point is a pixel, so the size is the em height.
    TTF_Font* opened = TTF_OpenFont(bold ? kBoldFace : kRegularFace, height);
    if (opened)
        faces_[{height, bold}] = opened;
    return opened;
}

int32_t TtfTextDrawer::measure(const std::string& text, int32_t width, const Font& font)
{
    TTF_Font* f = face(font);
    if (!f)
        return 0;
    const auto lines = breakLines(text, width, [&](const std::string& l) { return widthOf(f, l); });
    return int32_t(lines.size()) * TTF_FontHeight(f);
}

void TtfTextDrawer::draw(Surface& target, const Rect& box, const std::string& text, const Font& font, uint32_t colour)
{
    TTF_Font* f = face(font);
    if (!f)
        return;
    const auto lines = breakLines(text, box.width(), [&](const std::string& l) { return widthOf(f, l); });
    int32_t top = box.top;
    std::vector<uint8_t> coverage;
    for (const std::string& line : lines) {
        if (!line.empty()) {
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
            SDL_Surface* plain = glyphs ? SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
            if (plain) {
                coverage.resize(size_t(plain->w) * size_t(plain->h));
                for (int y = 0; y < plain->h; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(plain->pixels) +
                                                                        y * plain->pitch);
                    for (int x = 0; x < plain->w; ++x)
                        coverage[size_t(y) * size_t(plain->w) + size_t(x)] = uint8_t(row[x] >> 24);
                }
                const int32_t left = box.left + (box.width() - plain->w) / 2;
                target.blend(coverage.data(), plain->w, plain->h, plain->w, left, top, colour);
            }
            SDL_FreeSurface(plain);
            SDL_FreeSurface(glyphs);
        }
        top += TTF_FontHeight(f);
    }
}

} // namespace qv::plat
