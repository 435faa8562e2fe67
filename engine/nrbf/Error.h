// Errors and results of the MS-NRBF layer: a failure carries the byte offset where it was found and why.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine::nrbf {

struct Error {
    std::optional<std::size_t> offset;  // byte offset in the input; absent for errors outside the bytes (I/O)
    std::string message;

    std::string ToString() const;  // "at byte 123 (0x7B): message", or the message alone
};

// Either a value or an Error. Small stand-in for std::expected, which C++20 lacks.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return state.index() == 0; }
    explicit operator bool() const { return Ok(); }
    T& Value() & { return std::get<0>(state); }
    const T& Value() const& { return std::get<0>(state); }
    T&& Value() && { return std::get<0>(std::move(state)); }
    const Error& Err() const { return std::get<1>(state); }

private:
    std::variant<T, Error> state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}
    bool Ok() const { return !error_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const Error& Err() const { return *error_; }

private:
    std::optional<Error> error_;
};

}  // namespace engine::nrbf
