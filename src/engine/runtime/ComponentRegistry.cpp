/*
 * Keeps the registered component types in one process-wide table, listed in order of registration
 * and indexed by name. Field queries on a type walk its chain of bases. Only pointers are stored,
 * so a type must outlive its use through the registry.
 */
#include "runtime/ComponentRegistry.h"

#include <map>

namespace engine {

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "text";
        case FieldKind::Vector2:
            return "vector2";
        case FieldKind::Vector3:
            return "vector3";
        case FieldKind::Quaternion:
            return "rotation";
        case FieldKind::Color:
            return "colour";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::Curve:
            return "curve";
        case FieldKind::ObjectRef:
            return "object reference";
        case FieldKind::ComponentRef:
            return "component reference";
        case FieldKind::Asset:
            return "asset";
        case FieldKind::Array:
            return "array";
    }
    return "?";
}

void ComponentType::CollectFields(std::vector<const FieldInfo*>& out) const {
    // Bases go first, so inherited fields precede a type's own. The pointers lead into the fields
    // containers, which must not change while they are in use.
    if (base) base->CollectFields(out);
    for (const FieldInfo& f : fields) out.push_back(&f);
}

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
    // Searches from the derived type towards the root, so a field hides one of the same name in a
    // base.
    for (const ComponentType* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

namespace {
struct RegistryState {
    // Holds the same types as byName, in the order they were added.
    std::vector<ComponentType*> all;
    // std::less<> lets Find search by string_view without building a string.
    std::map<std::string, ComponentType*, std::less<>> byName;
};
RegistryState& State() {
    // Constructed on first use, so types registering during static initialisation find it ready
    // whatever the order of source files.
    static RegistryState s;
    return s;
}
}  // namespace

void ComponentRegistry::Add(ComponentType* type) {
    RegistryState& s = State();
    // The first type of a name wins; a later one is left out of both containers.
    if (s.byName.count(type->name)) return;
    s.all.push_back(type);
    s.byName.emplace(type->name, type);
}

void detail::RegisterComponentType(ComponentType* type) {
    ComponentRegistry::Add(type);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    RegistryState& s = State();
    auto it = s.byName.find(name);
    return it == s.byName.end() ? nullptr : it->second;
}

const std::vector<ComponentType*>& ComponentRegistry::All() {
    return State().all;
}

}  // namespace engine
