#pragma once
// The engine's one shape for an operation that can fail for reasons outside
// the program (a bad file, a full disk, no display): `Status` when there is
// nothing to return, `Result<T>` when there is. The message is for a person
// to read, one line, naming the file or device and the cause.
#include <optional>
#include <string>
#include <utility>

namespace engine {

class [[nodiscard]] Status {
public:
    Status() = default;  // success
    static Status Fail(std::string message) { return Status(std::move(message), true); }

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    // Empty when it worked.
    const std::string& Error() const { return error_; }

private:
    Status(std::string message, bool failed) : error_(std::move(message)), failed_(failed) {}
    std::string error_;
    bool failed_ = false;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}        // NOLINT: a value converts to success
    Result(Status failure) : error_(failure.Error()) {}  // NOLINT: a failed status converts
    static Result Fail(std::string message) { return Result(Status::Fail(std::move(message))); }

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return error_; }
    Status ToStatus() const { return Ok() ? Status() : Status::Fail(error_); }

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
