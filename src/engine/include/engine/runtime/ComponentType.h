#pragma once
// What a component type is made of: its name, its base, its serialisable
// fields and the operations scene data may call by name, built once per type
// by the type's RegisterFields (see PARK_COMPONENT below). Instantiate copies
// components through these descriptions, and the scene loader reads and
// writes them by the names the game uses. The registry that finds a type by
// its name is the engine's own (runtime/ComponentRegistry.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/runtime/AnimationCurve.h"
#include "engine/runtime/Asset.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {

class Component;
class GameObject;
class Transform;
struct ComponentType;

enum class FieldKind : uint8_t {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Quaternion,  // written as Euler angles in degrees
    Color,
    Enum,  // an integer with names
    Curve,
    ObjectRef,     // Ref<GameObject>
    ComponentRef,  // Ref<T>, T a component type (Transform included)
    Asset,         // std::shared_ptr<A>, A derived from Asset
    Array,         // std::vector<E>
};

const char* FieldKindName(FieldKind kind);

// Type-erased operations on one field's storage.
struct FieldOps {
    FieldKind kind;
    void (*copy)(void* dst, const void* src) = nullptr;
    // Arrays
    const FieldOps* element = nullptr;
    size_t (*size)(const void* array) = nullptr;
    void (*resize)(void* array, size_t n) = nullptr;
    void* (*at)(void* array, size_t i) = nullptr;
    // References (object and component): read the target, set a target
    // (false if the object is of the wrong kind).
    Object* (*getRef)(const void* field) = nullptr;
    bool (*setRef)(void* field, Object* target) = nullptr;
    const ComponentType* (*refType)() = nullptr;  // component refs: the target type
    // Assets
    std::shared_ptr<Asset> (*getAsset)(const void* field) = nullptr;
    bool (*setAsset)(void* field, const std::shared_ptr<Asset>& asset) = nullptr;
    const char* assetKind = nullptr;
    // Enums (and ints): read and write as int
    int (*getInt)(const void* field) = nullptr;
    void (*setInt)(void* field, int value) = nullptr;
};

struct FieldInfo {
    std::string name;
    void* (*address)(Component* c) = nullptr;
    const FieldOps* ops = nullptr;
    bool optional = true;  // a reference may be empty
    bool hasRange = false;
    double minValue = 0, maxValue = 0;
    std::vector<std::string> enumNames;  // for Enum fields: names in value order
    const void* Address(const Component* c) const { return address(const_cast<Component*>(c)); }
    FieldKind Kind() const { return ops->kind; }
};

enum HookBits : uint32_t {
    kHookFixedUpdate = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookOnGui = 1u << 3,
    kHookTriggers = 1u << 4,
};

// An operation of a behaviour that scene data can call by name (button
// handlers, path triggers): no arguments, no result.
struct MethodInfo {
    std::string name;
    void (*invoke)(Component* c) = nullptr;
};

struct ComponentType {
    std::string name;
    const ComponentType* base = nullptr;
    std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract types
    bool (*isInstance)(const Component*) = nullptr;
    uint32_t hooks = 0;
    bool unique = false;            // at most one per object (Transform)
    std::vector<FieldInfo> fields;  // this type's own fields (not the base's)
    std::vector<MethodInfo> methods;

    const MethodInfo* FindMethod(std::string_view methodName) const {
        for (const ComponentType* t = this; t; t = t->base)
            for (const MethodInfo& m : t->methods)
                if (m.name == methodName) return &m;
        return nullptr;
    }

    bool IsA(const ComponentType& other) const {
        for (const ComponentType* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    // Fields of this type and its bases, base first.
    void CollectFields(std::vector<const FieldInfo*>& out) const;
    const FieldInfo* FindField(std::string_view fieldName) const;
};

// ---- Field traits: how each member type is stored -------------------------

template <class T>
const ComponentType& MakeComponentType(const char* name);

namespace detail {
// Enters a type that MakeComponentType built into the registry.
void RegisterComponentType(ComponentType* type);

template <class T>
void CopyAssign(void* dst, const void* src) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<engine::Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using Element = E;
};
template <class T>
struct IsSharedAsset : std::false_type {};
template <class A>
struct IsSharedAsset<std::shared_ptr<A>> : std::bool_constant<std::is_base_of_v<Asset, A>> {
    using Target = A;
};

template <class M>
const FieldOps& OpsFor();

template <class M>
FieldOps MakeOps() {
    FieldOps ops{};
    ops.copy = &CopyAssign<M>;
    if constexpr (std::is_same_v<M, bool>) {
        ops.kind = FieldKind::Bool;
    } else if constexpr (std::is_enum_v<M>) {
        ops.kind = FieldKind::Enum;
        ops.getInt = [](const void* f) { return static_cast<int>(*static_cast<const M*>(f)); };
        ops.setInt = [](void* f, int v) { *static_cast<M*>(f) = static_cast<M>(v); };
    } else if constexpr (std::is_same_v<M, int>) {
        ops.kind = FieldKind::Int;
        ops.getInt = [](const void* f) { return *static_cast<const int*>(f); };
        ops.setInt = [](void* f, int v) { *static_cast<int*>(f) = v; };
    } else if constexpr (std::is_same_v<M, float>) {
        ops.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<M, std::string>) {
        ops.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<M, Vector2>) {
        ops.kind = FieldKind::Vector2;
    } else if constexpr (std::is_same_v<M, Vector3>) {
        ops.kind = FieldKind::Vector3;
    } else if constexpr (std::is_same_v<M, engine::Quaternion>) {
        ops.kind = FieldKind::Quaternion;
    } else if constexpr (std::is_same_v<M, engine::Color>) {
        ops.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<M, AnimationCurve>) {
        ops.kind = FieldKind::Curve;
    } else if constexpr (IsRef<M>::value) {
        using T = typename IsRef<M>::Target;
        ops.getRef = [](const void* f) -> Object* { return static_cast<const M*>(f)->Get(); };
        ops.setRef = [](void* f, Object* target) -> bool {
            if (!target) {
                static_cast<M*>(f)->Reset();
                return true;
            }
            T* t = dynamic_cast<T*>(target);
            if (!t) return false;
            *static_cast<M*>(f) = M(t);
            return true;
        };
        if constexpr (std::is_same_v<T, GameObject>) {
            ops.kind = FieldKind::ObjectRef;
        } else {
            ops.kind = FieldKind::ComponentRef;
            ops.refType = []() -> const ComponentType* { return &T::StaticType(); };
        }
    } else if constexpr (IsSharedAsset<M>::value) {
        using A = typename IsSharedAsset<M>::Target;
        ops.kind = FieldKind::Asset;
        ops.assetKind = A::kAssetKind;
        ops.getAsset = [](const void* f) -> std::shared_ptr<Asset> { return *static_cast<const M*>(f); };
        ops.setAsset = [](void* f, const std::shared_ptr<Asset>& a) -> bool {
            if (!a) {
                static_cast<M*>(f)->reset();
                return true;
            }
            auto t = std::dynamic_pointer_cast<A>(a);
            if (!t) return false;
            *static_cast<M*>(f) = t;
            return true;
        };
    } else if constexpr (IsVector<M>::value) {
        using E = typename IsVector<M>::Element;
        ops.kind = FieldKind::Array;
        ops.element = &OpsFor<E>();
        ops.size = [](const void* a) { return static_cast<const M*>(a)->size(); };
        ops.resize = [](void* a, size_t n) { static_cast<M*>(a)->resize(n); };
        ops.at = [](void* a, size_t i) -> void* { return &(*static_cast<M*>(a))[i]; };
    } else {
        static_assert(sizeof(M) == 0, "this member type cannot be a serialised field");
    }
    return ops;
}

template <class M>
const FieldOps& OpsFor() {
    static const FieldOps ops = MakeOps<M>();
    return ops;
}

template <class C, class M>
M MemberTypeOf(M C::*);
}  // namespace detail

// Builder handed to a component type's RegisterFields.
template <class C>
class TypeBuilder {
public:
    using Owner = C;
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    template <auto Member>
    TypeBuilder& Field(const char* name) {
        using M = decltype(detail::MemberTypeOf(Member));
        FieldInfo f;
        f.name = name;
        f.address = [](Component* c) -> void* { return &(static_cast<C*>(c)->*Member); };
        f.ops = &detail::OpsFor<M>();
        type_.fields.push_back(std::move(f));
        return *this;
    }
    // An operation callable by name from scene data.
    template <auto Fn>
    TypeBuilder& Method(const char* name) {
        MethodInfo m;
        m.name = name;
        m.invoke = [](Component* c) { (static_cast<C*>(c)->*Fn)(); };
        type_.methods.push_back(std::move(m));
        return *this;
    }
    // Modifiers for the last field added.
    TypeBuilder& Range(double lo, double hi) {
        type_.fields.back().hasRange = true;
        type_.fields.back().minValue = lo;
        type_.fields.back().maxValue = hi;
        return *this;
    }
    TypeBuilder& Required() {
        type_.fields.back().optional = false;
        return *this;
    }
    TypeBuilder& Names(std::vector<std::string> names) {
        type_.fields.back().enumNames = std::move(names);
        return *this;
    }
    TypeBuilder& Unique() {
        type_.unique = true;
        return *this;
    }

private:
    ComponentType& type_;
};

}  // namespace engine

// Declares the registered type of a component class. Put it in the public part
// of the class body: PARK_COMPONENT(RideManager, engine::Behaviour)
// A class may define `static void RegisterFields(engine::TypeBuilder<Self>&)`.
#define PARK_COMPONENT(Self, Base)                                                          \
public:                                                                                     \
    using BaseType = Base;                                                                  \
    using SelfType = Self;                                                                  \
    static const ::engine::ComponentType& StaticType() {                                    \
        static const ::engine::ComponentType& t = ::engine::MakeComponentType<Self>(#Self); \
        return t;                                                                           \
    }                                                                                       \
    const ::engine::ComponentType& Type() const override {                                  \
        return StaticType();                                                                \
    }                                                                                       \
                                                                                            \
private:

// Registers a component type at program start so scene files can name it.
#define PARK_REGISTER_COMPONENT(Self) \
    [[maybe_unused]] static const bool park_registered_##Self = (&Self::StaticType() != nullptr)

// Registers an operation by its name: PARK_METHOD(t, BtnSettings)
#define PARK_METHOD(builder, method) \
    ((builder).template Method<&std::remove_reference_t<decltype(builder)>::Owner::method>(#method))

// Registers a field by its member name: PARK_FIELD(t, rideBuildCost)
#define PARK_FIELD(builder, member) \
    ((builder).template Field<&std::remove_reference_t<decltype(builder)>::Owner::member>(#member))
