#pragma once
// A copyable callable with inline storage. Callables whose captures fit in
// kInline bytes (a `this` pointer, a few refs and floats) live inside the
// object, so storing a callback never touches the heap; bigger ones fall back
// to one heap block. Used for tween callbacks, where starting a tween must not
// allocate in steady state.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, size_t kInline = 48>
class SmallFunction;

template <class R, class... Args, size_t kInline>
class SmallFunction<R(Args...), kInline> {
public:
    SmallFunction() = default;
    SmallFunction(std::nullptr_t) {}

    template <
        class F, class D = std::decay_t<F>,
        class = std::enable_if_t<!std::is_same_v<D, SmallFunction> && std::is_invocable_r_v<R, D&, Args...>>>
    SmallFunction(F&& f) {  // NOLINT: implicit like std::function
        Emplace<D>(std::forward<F>(f));
    }

    SmallFunction(const SmallFunction& other) {
        if (other.ops_) other.ops_->copy(&storage_, &other.storage_);
        ops_ = other.ops_;
    }
    SmallFunction(SmallFunction&& other) noexcept {
        if (other.ops_) other.ops_->move(&storage_, &other.storage_);
        ops_ = other.ops_;
        other.Reset();
    }
    SmallFunction& operator=(const SmallFunction& other) {
        if (this != &other) {
            Reset();
            if (other.ops_) other.ops_->copy(&storage_, &other.storage_);
            ops_ = other.ops_;
        }
        return *this;
    }
    SmallFunction& operator=(SmallFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            if (other.ops_) other.ops_->move(&storage_, &other.storage_);
            ops_ = other.ops_;
            other.Reset();
        }
        return *this;
    }
    SmallFunction& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~SmallFunction() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    R operator()(Args... args) const { return ops_->invoke(&storage_, std::forward<Args>(args)...); }

    void Reset() {
        if (ops_) {
            ops_->destroy(&storage_);
            ops_ = nullptr;
        }
    }
    // True when the callable sits in the inline buffer (no heap block).
    bool IsInline() const { return ops_ && ops_->isInline; }

private:
    struct Ops {
        R (*invoke)(const void*, Args&&...);
        void (*copy)(void* dst, const void* src);
        void (*move)(void* dst, void* src);
        void (*destroy)(void*);
        bool isInline;
    };
    // Pointer alignment keeps small instances small (a 16-byte buffer makes a
    // 24-byte function); over-aligned callables go to the heap.
    struct Storage {
        alignas(void*) unsigned char bytes[kInline];
    };

    template <class D>
    static constexpr bool kFits = sizeof(D) <= kInline &&
                                  alignof(D) <= alignof(void*) && std::is_nothrow_move_constructible_v<D>;

public:
    // Whether a callable of type F would be stored inline.
    template <class F>
    static constexpr bool Fits() {
        return kFits<std::decay_t<F>>;
    }

private:
    template <class D, class F>
    void Emplace(F&& f) {
        if constexpr (kFits<D>) {
            ::new (static_cast<void*>(&storage_)) D(std::forward<F>(f));
            static const Ops ops{
                [](const void* s, Args&&... a) -> R {
                    return (*const_cast<D*>(static_cast<const D*>(s)))(std::forward<Args>(a)...);
                },
                [](void* d, const void* s) { ::new (d) D(*static_cast<const D*>(s)); },
                [](void* d, void* s) {
                    ::new (d) D(std::move(*static_cast<D*>(s)));
                    static_cast<D*>(s)->~D();
                },
                [](void* s) { static_cast<D*>(s)->~D(); }, true};
            ops_ = &ops;
        } else {
            *reinterpret_cast<D**>(&storage_) = new D(std::forward<F>(f));
            static const Ops ops{[](const void* s, Args&&... a) -> R {
                                     return (**reinterpret_cast<D* const*>(s))(std::forward<Args>(a)...);
                                 },
                                 [](void* d, const void* s) {
                                     *reinterpret_cast<D**>(d) = new D(**reinterpret_cast<D* const*>(s));
                                 },
                                 [](void* d, void* s) {
                                     *reinterpret_cast<D**>(d) = *reinterpret_cast<D**>(s);
                                     *reinterpret_cast<D**>(s) = nullptr;
                                 },
                                 [](void* s) { delete *reinterpret_cast<D**>(s); }, false};
            ops_ = &ops;
        }
    }

    Storage storage_;
    const Ops* ops_ = nullptr;
};

}  // namespace engine
