#pragma once
// Base of the interface widgets that have a colour (images, texts).
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class Graphic : public Behaviour {
    PARK_COMPONENT(Graphic, Behaviour)

public:
    Color color = Color::White();
    // Whether a pointer press on it counts for hit tests (buttons).
    bool raycastTarget = true;
    static void RegisterFields(TypeBuilder<Graphic>& t);
};

}  // namespace engine
