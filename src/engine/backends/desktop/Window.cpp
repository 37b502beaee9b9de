/*
 * Opens an SDL window with an OpenGL ES 3.0 context and turns SDL's event queue into the engine's
 * input. Poll drains the queue once per call, filling a snapshot and telling an optional listener
 * about events as they come. Mouse and touch positions pass through ToPixels, which relies on the
 * sizes RefreshSize stored last, so they share one coordinate system with its origin at the bottom
 * left. Controllers are opened and closed from the same queue, and the first one in the list
 * drives the stick.
 */
#include "window/Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace engine {
namespace {

// Points of height a window manager's title bar takes above the window.
constexpr int kTitleBar = 40;

// Keeps every shared library loaded so far (the GL driver stack that the
// context just pulled in) loaded until the process ends. Drivers unloaded
// at exit would otherwise leave what they allocated unreachable, which the
// leak checker of the sanitizer build reports as our leak; a driver kept
// loaded also makes a second window quick to open.
void PinLoadedLibraries() {
    // RTLD_NOLOAD makes dlopen load nothing new; it only finds the library already in memory and
    // adds RTLD_NODELETE to it. The handles are dropped on purpose, since the libraries are meant
    // to stay.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

struct Window::Native {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    struct Controller {
        SDL_GameController* handle;
        SDL_JoystickID instanceId;
    };
    std::vector<Controller> controllers;
    // Last left stick position of the first controller. Each axis event carries one axis, so the
    // other has to be remembered here.
    Vector2 stick;

    void OpenController(int deviceIndex, WindowEventListener& out);
    void CloseController(SDL_JoystickID instanceId, WindowEventListener& out);
};

Window::Window() : native_(std::make_unique<Native>()) {}

Result<std::unique_ptr<Window>> Window::Open(const WindowConfig& config) {
    // The video system, once up, stays up until the process ends: GL drivers
    // unloaded at its quit would leave their allocations behind unreachable.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Status::Fail(std::string("cannot start the video system: ") + SDL_GetError());
    }
    // Controllers are optional: without them the game plays on touch, mouse
    // and keys.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    std::unique_ptr<Window> w(new Window());
    int width = config.width, height = config.height;
    SDL_Rect usable{};
    // A hidden window keeps exactly the configured size, and so does a shown one when the
    // display's usable area cannot be read.
    if (config.fitToDisplay && !config.hidden && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        FitPortrait(usable.w, usable.h, kTitleBar, width, height);
    SDL_Window* sdlWindow = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                             SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!sdlWindow) {
        return Status::Fail(std::string("cannot create the window: ") + SDL_GetError());
    }
    // Handed over at once, so that every later return lets the Window destructor destroy it.
    w->native_->window = sdlWindow;
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        // The destructor closes the window.
        return Status::Fail(std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError());
    }
    w->native_->context = context;
    // The swap interval set below applies to the current context, so this has to come first.
    SDL_GL_MakeCurrent(sdlWindow, context);
    PinLoadedLibraries();
    // Adaptive vsync first, then plain; a driver that allows neither simply
    // runs unsynchronised.
    if (config.vsync)
        w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);
    w->RefreshSize();
    return w;
}

// Works out the largest 9:16 size in the usable area, using whole numbers. For 1920x1080 with a 40
// point title bar, h is 1040 and the width would allow 3413, so the result is 585x1040. An area
// only 450 wide with the same height gives 450x800. The lower limits of 160 and 90 keep the size
// positive on tiny or odd areas.
void Window::FitPortrait(int usableWidth, int usableHeight, int titleBar, int& width, int& height) {
    const int h = std::max(160, usableHeight - titleBar);
    const int w = std::max(90, usableWidth);
    // 9:16, as tall as the area allows, narrower only when the area is.
    height = std::min(h, w * 16 / 9);
    width = height * 9 / 16;
}

// Copes with a partly opened window, as Open can fail before the window or the context exists. The
// context goes before the window it was made for.
Window::~Window() {
    for (const Native::Controller& c : native_->controllers) SDL_GameControllerClose(c.handle);
    if (cursorLocked_) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (native_->context) SDL_GL_DeleteContext(native_->context);
    if (native_->window) SDL_DestroyWindow(native_->window);
}

int Window::ControllerCount() const {
    return static_cast<int>(native_->controllers.size());
}

const char* Window::DriverName() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "none";
}

// The window size is in the units SDL uses for mouse positions, the drawable size in real pixels.
// On a high-density display they differ, and ToPixels needs both.
void Window::RefreshSize() {
    SDL_Window* w = native_->window;
    SDL_GetWindowSize(w, &windowWidth_, &windowHeight_);
    SDL_GL_GetDrawableSize(w, &drawableWidth_, &drawableHeight_);
}

// Scales window units to pixels and flips the y axis. With a 400x800 window and an 800x1600
// drawable, (100, 200) becomes (200, 1600 - 400) = (200, 1200). A window size of zero gives a
// scale of 1 and avoids a division by zero.
Vector2 Window::ToPixels(float windowX, float windowY) const {
    float sx =
        windowWidth_ > 0 ? static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_) : 1.0f;
    float sy =
        windowHeight_ > 0 ? static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_) : 1.0f;
    // SDL counts from the top; the engine from the bottom.
    return {windowX * sx, static_cast<float>(drawableHeight_) - windowY * sy};
}

void Window::SetCursorLocked(bool locked) {
    if (locked == cursorLocked_) return;
    // A driver without relative mouse motion (offscreen) keeps the cursor
    // free; the lock is still remembered so motion is read as motion.
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    cursorLocked_ = locked;
}

// Device indices shift as controllers come and go, so the instance id is stored to recognise this
// one later. SDL can announce a controller that is already open; the id check keeps it from being
// listed twice.
void Window::Native::OpenController(int deviceIndex, WindowEventListener& out) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) return;
    int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    for (const Controller& c : controllers)
        if (c.instanceId == id) {
            SDL_GameControllerClose(gc);  // already open: drop the extra reference
            return;
        }
    controllers.push_back({gc, id});
    out.OnControllerConnected(true);
}

// Takes an instance id, which is what SDL sends on removal, while the added event carries a device
// index. An id that was never opened is ignored. The listener hears of a disconnection only when
// the last controller has gone.
void Window::Native::CloseController(SDL_JoystickID instanceId, WindowEventListener& out) {
    for (size_t i = 0; i < controllers.size(); ++i) {
        if (controllers[i].instanceId != instanceId) continue;
        SDL_GameControllerClose(controllers[i].handle);
        controllers.erase(controllers.begin() + static_cast<std::ptrdiff_t>(i));
        if (controllers.empty()) {
            // Without a controller no axis event would bring the stick back to the centre.
            stick = {};
            out.OnControllerConnected(false);
        }
        return;
    }
}

// A negative controllerId addresses every open controller, otherwise only the one with that
// instance id. Strengths are clamped and scaled, so 0.5 becomes 32768 of 65535, and the duration
// is capped at 10 seconds. The result is true if at least one controller accepted the request.
bool Window::Rumble(float lowFrequency, float highFrequency, float seconds, int controllerId) {
    auto strength = [](float v) {
        return static_cast<Uint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f));
    };
    auto ms = static_cast<Uint32>(std::lround(std::clamp(seconds, 0.0f, 10.0f) * 1000.0f));
    bool any = false;
    for (const Native::Controller& c : native_->controllers) {
        if (controllerId >= 0 && c.instanceId != controllerId) continue;
        if (SDL_GameControllerRumble(c.handle, strength(lowFrequency), strength(highFrequency), ms) == 0)
            any = true;
    }
    return any;
}

// Goes through the event queue, so the request shows up as in.quit in a later Poll, just like a
// quit from the system.
void Window::RequestClose() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(native_->window);
}

void Window::Poll(InputSnapshot& in, WindowEventListener* listener) {
    // Receives the calls when the caller passes no listener, so the code below need not test for
    // null.
    WindowEventListener none;
    WindowEventListener& out = listener ? *listener : none;
    in.BeginPoll();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                in.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    in.focusLost = true;
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    in.focusGained = true;
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    in.resized = true;
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    in.quit = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                auto code = static_cast<size_t>(e.key.keysym.scancode);
                // The key sets hold kKeyCount entries; a scancode beyond them is skipped before it
                // is used as an index.
                if (code >= InputSnapshot::kKeyCount) break;
                bool down = e.type == SDL_KEYDOWN;
                if (!e.key.repeat) out.OnKey(SDL_GetScancodeName(e.key.keysym.scancode), down);
                // Pressed and released mark changes, so both are compared with the old state
                // before keysDown is updated. Held-key repeats count as neither a new press nor a
                // listener event.
                if (down && !e.key.repeat && !in.keysDown.test(code)) in.keysPressed.set(code);
                if (!down && in.keysDown.test(code)) in.keysReleased.set(code);
                in.keysDown.set(code, down);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers come as touch events
                // SDL's y grows downwards and the engine's upwards. The delta stays in window
                // units, unlike the position, which is converted to pixels.
                Vector2 delta(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
                in.mouseDelta += delta;
                // A locked cursor stays where it was; only its motion counts.
                if (!cursorLocked_)
                    in.pointerPosition =
                        ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                out.OnMouseMove(in.pointerPosition, delta);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                native_->OpenController(e.cdevice.which, out);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                native_->CloseController(e.cdevice.which, out);
                break;
            case SDL_CONTROLLERAXISMOTION: {
                Native& n = *native_;
                // Only the first controller in the list moves the stick, so two connected ones
                // cannot fight over it.
                if (n.controllers.empty() || e.caxis.which != n.controllers[0].instanceId) break;
                // The raw range is -32768…32767, so full deflection to the negative side would
                // come out slightly below -1 without the limit.
                float v = std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f);
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                    n.stick.x = v;
                else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                    n.stick.y = -v;  // the controller counts down as positive
                else
                    break;
                out.OnControllerStick(n.stick);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                Vector2 at = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                // Maps to 0 for left, 1 for right and 2 for middle. Other buttons get -1 and are
                // not reported.
                int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                             : e.button.button == SDL_BUTTON_RIGHT  ? 1
                             : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
                if (button >= 0) out.OnMouseButton(button, down, at);
                // The left button feeds the same tracker as the fingers do; the other buttons
                // reach only the listener.
                if (button == 0) pointer_.MouseButton(in, down, at);
                break;
            }
            case SDL_MOUSEWHEEL:
                in.wheel += e.wheel.preciseY;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window, 0 to 1. They are first
                // scaled to window units, because ToPixels expects those.
                Vector2 p = ToPixels(e.tfinger.x * static_cast<float>(windowWidth_),
                                     e.tfinger.y * static_cast<float>(windowHeight_));
                const auto finger = static_cast<long long>(e.tfinger.fingerId);
                const PointerTracker::Phase phase = e.type == SDL_FINGERDOWN ? PointerTracker::Phase::Down
                                                    : e.type == SDL_FINGERUP ? PointerTracker::Phase::Up
                                                                             : PointerTracker::Phase::Move;
                out.OnTouch(finger, phase, p);
                pointer_.Finger(in, finger, phase, p);
                break;
            }
            default:
                break;
        }
    }
    // Done once after the queue is empty, however many size events came in, and before the sizes
    // are copied into the snapshot below.
    if (in.resized) RefreshSize();
    if (in.focusLost) {
        out.OnFocusLost();
        // Keys let go while another window has focus would stay down forever.
        in.keysReleased |= in.keysDown;
        in.keysDown.reset();
    }
    in.width = drawableWidth_;
    in.height = drawableHeight_;
}

}  // namespace engine
