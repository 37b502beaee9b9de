#pragma once
// Where a frame's input comes from: the window's events or a script.
#include "input/InputFrame.h"

namespace engine {

class World;

class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills the frame about to run. On entry `frame` holds the previous
    // frame's values with its in-frame flags cleared, so a source that only
    // changes what moved can leave the rest.
    virtual void Poll(World& world, InputFrame& frame) = 0;
};

}  // namespace engine
