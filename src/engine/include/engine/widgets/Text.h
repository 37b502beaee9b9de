#pragma once
// Text widgets. Rich text tags <size=N>, <color=#RRGGBB(AA)> and <b> are
// kept in the text and interpreted when drawn; RichTextPlain strips them.
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/Font.h"
#include "engine/widgets/Graphic.h"

namespace engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class TextGraphic : public Graphic {
    PARK_COMPONENT(TextGraphic, Graphic)

public:
    std::string text;
    float fontSize = 36.0f;  // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;
    bool richText = true;
    std::shared_ptr<Font> font;
    static void RegisterFields(TypeBuilder<TextGraphic>& t);

    const std::string& GetText() const { return text; }
    void SetText(std::string_view value) { text.assign(value.data(), value.size()); }
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};

// The plain text widget.
class Text final : public TextGraphic {
    PARK_COMPONENT(Text, TextGraphic)
};

// The "advanced" text widget (signed-distance-field text with outline).
class AdvancedText final : public TextGraphic {
    PARK_COMPONENT(AdvancedText, TextGraphic)

public:
    float outlineWidth = 0.15f;
    Color outlineColor = Color::Black();
    static void RegisterFields(TypeBuilder<AdvancedText>& t);
};

// The text with rich-text tags removed (what a reader sees).
std::string RichTextPlain(std::string_view text);

}  // namespace engine
