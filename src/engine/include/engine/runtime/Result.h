#pragma once
// The engine's one shape for an operation that can fail for reasons outside
// the program (a bad file, a full disk, no display): `Status` when there is
// nothing to return, `Result<T>` when there is. The message is for a person
// to read, one line, naming the file or device and the cause.
//
// A `Result<T>` takes a failure only as a `Failure`, which is what
// `Status::Fail` makes: a plain `Status` may be a success, and a result built
// from one would hold neither a value nor a reason, so it does not compile.
// A status known to have failed (checked just before) is passed on as
// `Failure(status)`, which refuses a success at run time.
#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace engine {

class Failure;

class [[nodiscard]] Status {
public:
    Status() = default;  // success
    static Failure Fail(std::string message);

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    // Empty when it worked.
    const std::string& Error() const { return error_; }

private:
    friend class Failure;
    Status(std::string message, bool failed) : error_(std::move(message)), failed_(failed) {}
    std::string error_;
    bool failed_ = false;
};

// A status that is a failure by construction.
class [[nodiscard]] Failure : public Status {
public:
    // Passes on a status already known to have failed. A success is a
    // mistake of the caller's: it stops the program where assertions are
    // on, and is otherwise kept as a failure that says so.
    explicit Failure(const Status& failed)
        : Status(failed.Ok() ? std::string(kPassedSuccess) : failed.Error(), true) {
        assert(!failed.Ok() && "a successful Status was passed on as a failure");
    }

    static constexpr const char* kPassedSuccess = "internal error: a success was passed on as a failure";

private:
    friend class Status;
    explicit Failure(std::string message) : Status(std::move(message), true) {}
};

inline Failure Status::Fail(std::string message) {
    return Failure(std::move(message));
}

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}         // NOLINT: a value converts to success
    Result(Failure failure) : error_(failure.Error()) {}  // NOLINT: a failure converts
    // A plain status may be a success: pass it on as Failure(status).
    Result(const Status&) = delete;
    static Result Fail(std::string message) { return Result(Status::Fail(std::move(message))); }

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return error_; }
    Status ToStatus() const { return Ok() ? Status() : Status::Fail(error_); }
    // The failure of a result known to have failed, to pass on as another
    // result (Failure(Status) refuses a success).
    Failure ToFailure() const { return Failure(ToStatus()); }

    T& Value() & { return *value_; }
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }

private:
    std::optional<T> value_;
    std::string error_;
};

}  // namespace engine
