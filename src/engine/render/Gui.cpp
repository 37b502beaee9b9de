#include "engine/render/Gui.h"

#include "engine/runtime/World.h"

namespace engine {
namespace {

struct GuiFrame {
    const World* world = nullptr;
    int64_t frame = -1;
    std::vector<GuiLabel> labels;
    std::string chars;
};

GuiFrame& Frame() {
    static GuiFrame frame;
    return frame;
}

// Drops the labels of an earlier frame (or another world), so that only the
// current frame's requests are ever kept, however long a headless run goes.
GuiFrame& Current() {
    GuiFrame& f = Frame();
    const World* w = World::Current();
    int64_t frame = w ? w->GetTime().frameCount : -1;
    if (f.world != w || f.frame != frame) {
        f.world = w;
        f.frame = frame;
        f.labels.clear();
        f.chars.clear();
    }
    return f;
}

}  // namespace

void Gui::Label(const GuiRect& rect, std::string_view text, const GuiStyle& style) {
    GuiFrame& f = Current();
    GuiLabel& l = f.labels.emplace_back();
    l.rect = rect;
    l.style = style;
    l.textOffset = static_cast<uint32_t>(f.chars.size());
    l.textLength = static_cast<uint32_t>(text.size());
    f.chars.append(text.data(), text.size());
}

const std::vector<GuiLabel>& Gui::Labels() {
    return Current().labels;
}

std::string_view Gui::TextOf(const GuiLabel& label) {
    return std::string_view(Frame().chars).substr(label.textOffset, label.textLength);
}

void Gui::Clear() {
    GuiFrame& f = Frame();
    f.labels.clear();
    f.chars.clear();
}

}  // namespace engine
