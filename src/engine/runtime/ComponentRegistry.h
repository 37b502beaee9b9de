#pragma once
// Every component type registers itself once, by name, at program start
// (PARK_REGISTER_COMPONENT): the scene loader finds the types scene files
// name here. What a type holds is in engine/runtime/ComponentType.h.
#include <string_view>
#include <vector>

#include "engine/runtime/ComponentType.h"

namespace engine {

class ComponentRegistry {
public:
    static void Add(ComponentType* type);
    static const ComponentType* Find(std::string_view name);
    static const std::vector<ComponentType*>& All();
};

}  // namespace engine
