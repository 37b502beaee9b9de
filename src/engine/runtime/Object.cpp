/*
 * Gives each Object a numbered slot in a shared table from construction to destruction, and raises
 * the slot's generation on release so that an index and generation saved earlier no longer match.
 */
#include "engine/runtime/Object.h"

namespace engine {
namespace detail {
namespace {
std::vector<uint32_t>& FreeList() {
    static std::vector<uint32_t> f;
    return f;
}
size_t& Live() {
    static size_t n = 0;
    return n;
}
}  // namespace

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    static std::vector<Slot> slots;
    return slots;
}

uint32_t ObjectTable::Register(Object* object, uint32_t* generationOut) {
    auto& slots = Slots();
    auto& freeList = FreeList();
    uint32_t index;
    // The most recently freed slot is reused first: if slot 3 was released at generation 5, the
    // next object gets index 3 with generation 6.
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = object;
    *generationOut = slots[index].generation;
    ++Live();
    return index;
}

void ObjectTable::Unregister(uint32_t index) {
    auto& slots = Slots();
    // The slot itself stays in the vector, so other objects keep their indexes.
    slots[index].object = nullptr;
    // Generation 0 is reserved for "never set"; skip it on wrap-around.
    if (++slots[index].generation == 0) slots[index].generation = 1;
    FreeList().push_back(index);
    --Live();
}

}  // namespace detail

Object::Object() {
    slotIndex_ = detail::ObjectTable::Register(this, &slotGeneration_);
}
Object::~Object() {
    detail::ObjectTable::Unregister(slotIndex_);
}

}  // namespace engine
