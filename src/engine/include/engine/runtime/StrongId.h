#pragma once
// An id of one kind: a number the engine hands out (a slot and its
// generation, a device's handle) wrapped so that an id of one kind cannot be
// passed where another kind is wanted. `Tag` names the kind and is never
// defined. As small and as cheap to copy as the number; compared and hashed
// as the number. Made from a number only on purpose (explicit), read back
// with Value().
#include <compare>
#include <cstddef>
#include <functional>

namespace engine {

template <class Tag, class Rep>
class StrongId {
public:
    using ValueType = Rep;
    constexpr StrongId() = default;
    constexpr explicit StrongId(Rep value) : value_(value) {}
    constexpr Rep Value() const { return value_; }
    friend constexpr bool operator==(StrongId, StrongId) = default;
    friend constexpr auto operator<=>(StrongId, StrongId) = default;

private:
    Rep value_{};
};

}  // namespace engine

template <class Tag, class Rep>
struct std::hash<engine::StrongId<Tag, Rep>> {
    size_t operator()(engine::StrongId<Tag, Rep> id) const noexcept { return std::hash<Rep>{}(id.Value()); }
};
