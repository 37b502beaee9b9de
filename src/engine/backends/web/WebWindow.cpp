// The browser's side of Window: the page's canvas with a WebGL 2 context
// (OpenGL ES 3.0, which the renderer speaks), filled at the device pixel
// ratio, and the page's touch, mouse, key and focus events. The browser
// hands events over between frames; they wait in a queue that Poll reads,
// so the game sees them at its input phase exactly as from SDL.
//
// Touches, mouse buttons and the keys the game uses are taken from the
// browser (the handlers return true, which prevents the default action), so
// no scroll, pinch-zoom, pull-to-refresh or long-press menu steals a drag.
// The page's style (touch-action: none) says the same to the compositor.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "window/Window.h"

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

struct KeyName {
    const char* code;  // KeyboardEvent.code
    int usage;         // USB usage code, as Key counts
    const char* name;  // the key's name as the desktop build's keyboard layer gives it
};

// clang-format off
constexpr KeyName kKeys[] = {
    {"Enter", 40, "Return"}, {"Escape", 41, "Escape"}, {"Backspace", 42, "Backspace"},
    {"Tab", 43, "Tab"}, {"Space", 44, "Space"},
    {"ArrowRight", 79, "Right"}, {"ArrowLeft", 80, "Left"}, {"ArrowDown", 81, "Down"}, {"ArrowUp", 82, "Up"},
    {"ControlLeft", 224, "Left Ctrl"}, {"ShiftLeft", 225, "Left Shift"}, {"AltLeft", 226, "Left Alt"},
    {"MetaLeft", 227, "Left GUI"}, {"ControlRight", 228, "Right Ctrl"}, {"ShiftRight", 229, "Right Shift"},
    {"AltRight", 230, "Right Alt"}, {"MetaRight", 231, "Right GUI"},
};
constexpr const char* kLetters[] = {"A","B","C","D","E","F","G","H","I","J","K","L","M",
                                    "N","O","P","Q","R","S","T","U","V","W","X","Y","Z"};
constexpr const char* kDigits[] = {"1","2","3","4","5","6","7","8","9","0"};
constexpr const char* kFunctionKeys[] = {"F1","F2","F3","F4","F5","F6","F7","F8","F9","F10","F11","F12"};
// clang-format on

// The usage code and name of a KeyboardEvent.code, or false for a key the
// game does not know.
bool LookUpKey(const char* code, int& usage, const char*& name) {
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0) {
        usage = 4 + (code[3] - 'A');
        name = kLetters[code[3] - 'A'];
        return true;
    }
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0) {
        const int i = code[5] == '0' ? 9 : code[5] - '1';
        usage = 30 + i;
        name = kDigits[i];
        return true;
    }
    if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        const int n = std::atoi(code + 1);
        if (n >= 1 && n <= 12) {
            usage = 57 + n;
            name = kFunctionKeys[n - 1];
            return true;
        }
    }
    for (const KeyName& k : kKeys)
        if (std::strcmp(code, k.code) == 0) {
            usage = k.usage;
            name = k.name;
            return true;
        }
    return false;
}

// One browser event as it waits for the next Poll. Positions are CSS pixels
// from the canvas' top left.
struct PageEvent {
    enum class Kind { MouseDown, MouseUp, MouseMove, TouchDown, TouchMove, TouchUp, Key, Blur, Resize } kind;
    int id = 0;  // mouse button, finger or key usage code
    bool down = false;
    float x = 0, y = 0, dx = 0, dy = 0;
    const char* keyName = nullptr;  // static text of kKeys & co.
};

// The page has one canvas and one game: its event queue lives here.
struct PageState {
    std::vector<PageEvent> queue;
    bool quit = false;
};
PageState& Page() {
    static PageState page;
    return page;
}

void Push(const PageEvent& e) {
    Page().queue.push_back(e);
}

float CanvasLeft() {
    return static_cast<float>(EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; }));
}
float CanvasTop() {
    return static_cast<float>(EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; }));
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    PageEvent pe{};
    pe.x = static_cast<float>(e->clientX) - CanvasLeft();
    pe.y = static_cast<float>(e->clientY) - CanvasTop();
    pe.dx = static_cast<float>(e->movementX);
    pe.dy = static_cast<float>(e->movementY);
    pe.id = e->button == 0 ? 0 : e->button == 2 ? 1 : e->button == 1 ? 2 : -1;
    pe.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? PageEvent::Kind::MouseDown
              : type == EMSCRIPTEN_EVENT_MOUSEUP ? PageEvent::Kind::MouseUp
                                                 : PageEvent::Kind::MouseMove;
    Push(pe);
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    const float left = CanvasLeft(), top = CanvasTop();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        PageEvent pe{};
        pe.id = static_cast<int>(t.identifier);
        pe.x = static_cast<float>(t.clientX) - left;
        pe.y = static_cast<float>(t.clientY) - top;
        pe.kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? PageEvent::Kind::TouchDown
                  : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? PageEvent::Kind::TouchMove
                                                       : PageEvent::Kind::TouchUp;
        Push(pe);
    }
    return EM_TRUE;  // no scroll, zoom, refresh or menu, and no mouse events made up from the touch
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    int usage = 0;
    const char* name = nullptr;
    if (!LookUpKey(e->code, usage, name)) return EM_FALSE;
    PageEvent pe{};
    pe.kind = PageEvent::Kind::Key;
    pe.id = usage;
    pe.down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    pe.keyName = name;
    if (!e->repeat || !pe.down) Push(pe);
    // Browser shortcuts (reload, zoom, full screen, tab switching) keep
    // working: only plain keys other than F1..F12 are the game's alone.
    const bool functionKey = usage >= 58 && usage <= 69;
    return (e->ctrlKey || e->metaKey || e->altKey || functionKey) ? EM_FALSE : EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    Push({PageEvent::Kind::Blur});
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) Push({PageEvent::Kind::Blur});
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    Push({PageEvent::Kind::Resize});
    return EM_FALSE;
}

EM_JS(int, PageVibrate, (int milliseconds), {
    if (!navigator.vibrate) return 0;
    return navigator.vibrate(milliseconds) ? 1 : 0;
});

}  // namespace

struct Window::Native {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
};

Window::Window() : native_(std::make_unique<Native>()) {}

Result<std::unique_ptr<Window>> Window::Open(const WindowConfig& config) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (context <= 0) {
        return Status::Fail("this browser gives no WebGL 2 context (OpenGL ES 3.0)");
    }
    emscripten_webgl_make_context_current(context);
    std::unique_ptr<Window> w(new Window());
    w->native_->context = context;
    w->vsync_ = true;  // frames run on the browser's animation frame
    (void)config;      // the page's layout, not the program, decides the canvas size
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnResize);
    w->RefreshSize();
    return w;
}

Window::~Window() {
    emscripten_html5_remove_all_event_listeners();
    Page().queue.clear();
    if (native_->context > 0) emscripten_webgl_destroy_context(native_->context);
}

// The page reports no game controllers.
int Window::ControllerCount() const {
    return 0;
}

const char* Window::DriverName() const {
    return "webgl2";
}

void Window::RefreshSize() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    windowWidth_ = std::max(1, static_cast<int>(std::lround(cssWidth)));
    windowHeight_ = std::max(1, static_cast<int>(std::lround(cssHeight)));
    drawableWidth_ = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    drawableHeight_ = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    emscripten_set_canvas_element_size(kCanvas, drawableWidth_, drawableHeight_);
}

Vector2 Window::ToPixels(float windowX, float windowY) const {
    const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    // The page counts from the top; the engine from the bottom.
    return {windowX * sx, static_cast<float>(drawableHeight_) - windowY * sy};
}

void Window::SetCursorLocked(bool locked) {
    // The page keeps its cursor; motion still arrives as movementX/Y.
    cursorLocked_ = locked;
}

bool Window::Rumble(float lowFrequency, float highFrequency, float seconds, int) {
    // A phone has one motor: it runs for the rumble's length when either
    // strength asks for it.
    if (std::max(lowFrequency, highFrequency) <= 0.0f || !(seconds > 0.0f)) return false;
    return PageVibrate(static_cast<int>(std::clamp(seconds, 0.0f, 10.0f) * 1000.0f + 0.5f)) != 0;
}

void Window::RequestClose() {
    Page().quit = true;
}

void Window::SwapBuffers() {
    // The browser shows the frame when the animation-frame callback returns.
}

void Window::Poll(InputSnapshot& in, WindowEventListener* listener) {
    WindowEventListener none;
    WindowEventListener& out = listener ? *listener : none;
    in.BeginPoll();
    PageState& page = Page();
    for (const PageEvent& e : page.queue) {
        switch (e.kind) {
            case PageEvent::Kind::Key: {
                const auto code = static_cast<size_t>(e.id);
                out.OnKey(e.keyName, e.down);
                if (e.down && !in.keysDown.test(code)) in.keysPressed.set(code);
                if (!e.down && in.keysDown.test(code)) in.keysReleased.set(code);
                in.keysDown.set(code, e.down);
                break;
            }
            case PageEvent::Kind::MouseMove: {
                const Vector2 delta(e.dx, -e.dy);
                in.mouseDelta += delta;
                if (!cursorLocked_) in.pointerPosition = ToPixels(e.x, e.y);
                out.OnMouseMove(in.pointerPosition, delta);
                break;
            }
            case PageEvent::Kind::MouseDown:
            case PageEvent::Kind::MouseUp: {
                const bool down = e.kind == PageEvent::Kind::MouseDown;
                const Vector2 at = ToPixels(e.x, e.y);
                if (e.id >= 0) out.OnMouseButton(e.id, down, at);
                if (e.id == 0) pointer_.MouseButton(in, down, at);
                break;
            }
            case PageEvent::Kind::TouchDown:
            case PageEvent::Kind::TouchMove:
            case PageEvent::Kind::TouchUp: {
                const Vector2 p = ToPixels(e.x, e.y);
                const PointerTracker::Phase phase =
                    e.kind == PageEvent::Kind::TouchDown ? PointerTracker::Phase::Down
                    : e.kind == PageEvent::Kind::TouchUp ? PointerTracker::Phase::Up
                                                         : PointerTracker::Phase::Move;
                out.OnTouch(e.id, phase, p);
                pointer_.Finger(in, e.id, phase, p);
                break;
            }
            case PageEvent::Kind::Blur:
                in.focusLost = true;
                break;
            case PageEvent::Kind::Resize:
                in.resized = true;
                break;
        }
    }
    page.queue.clear();
    if (page.quit) in.quit = true;
    if (in.resized) RefreshSize();
    if (in.focusLost) {
        out.OnFocusLost();
        // Keys let go while the page was in the background would stay down.
        in.keysReleased |= in.keysDown;
        in.keysDown.reset();
        pointer_.ReleaseAll(in);
    }
    in.width = drawableWidth_;
    in.height = drawableHeight_;
}

}  // namespace engine
