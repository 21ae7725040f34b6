#pragma once
#include "platform/text.h"

#include <map>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace qv::plat {

// Text through SDL2_ttf in DejaVu Sans (its bold face for weights of 600 and up), one
// opened font kept for each height and face.
class TtfTextDrawer : public TextDrawer {
public:
    TtfTextDrawer() = default;
    ~TtfTextDrawer() override;
    TtfTextDrawer(const TtfTextDrawer&) = delete;
    TtfTextDrawer& operator=(const TtfTextDrawer&) = delete;

    // Starts the font engine and checks that the faces can be opened.
    [[nodiscard]] bool start(std::string& reason);

    int32_t measure(const std::string& text, int32_t width, const Font& font) override;
    void draw(Surface& target, const Rect& box, const std::string& text, const Font& font, uint32_t colour) override;

private:
    TTF_Font* face(const Font& font);

    bool started_ = false;
    std::map<std::pair<int32_t, bool>, TTF_Font*> faces_;
};

} // namespace qv::plat
