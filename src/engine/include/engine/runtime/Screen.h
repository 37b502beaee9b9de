#pragma once
// The screen (or window) the game draws to, in pixels. Headless runs keep a
// portrait phone size so layout and screen-space math work the same.
namespace engine {

struct Screen {
    static int Width();
    static int Height();
    static void SetSize(int width, int height);
};

}  // namespace engine
