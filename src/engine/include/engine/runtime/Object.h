#pragma once
// Base of everything a scene owns (game objects and components). Each live
// object holds a slot in a process-wide table; a Ref names the slot and the
// generation it was taken at, so a reference to a destroyed object reads as
// empty instead of dangling.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {
class ObjectTable {
public:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static uint32_t Register(Object* object, uint32_t* generationOut);
    static void Unregister(uint32_t index);
    static Object* Lookup(uint32_t index, uint32_t generation) {
        auto& slots = Slots();
        if (index >= slots.size()) return nullptr;
        const Slot& s = slots[index];
        return s.generation == generation ? s.object : nullptr;
    }

private:
    static std::vector<Slot>& Slots();
};
}  // namespace detail

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint32_t SlotIndex() const { return slotIndex_; }
    uint32_t SlotGeneration() const { return slotGeneration_; }
    // True once Destroy was called; the object goes away at the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

private:
    friend class World;
    uint32_t slotIndex_ = 0;
    uint32_t slotGeneration_ = 0;

protected:
    bool destroyPending_ = false;
};

// A weak, generation-checked reference. Reads as empty once the target is
// destroyed. Copying is free; it never owns.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit like a pointer
        if (target) {
            index_ = static_cast<const Object*>(target)->SlotIndex();
            generation_ = static_cast<const Object*>(target)->SlotGeneration();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(detail::ObjectTable::Lookup(index_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        index_ = 0;
        generation_ = 0;
    }
    // True when the reference was set at some point (even if the target died).
    bool WasSet() const { return generation_ != 0; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
