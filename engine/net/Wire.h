// The byte layer of the room service's protocol: a writer and a bounded reader that the message table drives.
// The reader checks every length and count against what is left before it reads, and stops at the first fault.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/Utf8.h"

namespace carrom::net {

using engine::text::IsValidUtf8;  // every text a message carries passes it

// Appends little-endian fields to a byte vector. Used through the message table's Visit functions.
class WireWriter {
public:
    static constexpr bool kReading = false;
    explicit WireWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void U8(const std::uint8_t& v) { out_.push_back(v); }
    void Bool(const bool& v) { out_.push_back(v ? 1 : 0); }
    void U16(const std::uint16_t& v) { Raw(&v, 2); }
    void U32(const std::uint32_t& v) { Raw(&v, 4); }
    void I32(const std::int32_t& v) { Raw(&v, 4); }
    void Text(const std::string& s, std::size_t maxBytes) {
        // A sender never puts on the wire what the receiver would refuse: the encoder reports it instead.
        if (s.size() > maxBytes) Fail("a text of " + std::to_string(s.size()) + " bytes is over its bound of " +
                                      std::to_string(maxBytes));
        else if (!IsValidUtf8(s)) Fail("a text is not valid UTF-8");
        std::uint16_t n = static_cast<std::uint16_t>(std::min<std::size_t>(s.size(), maxBytes));
        U16(n);
        out_.insert(out_.end(), s.begin(), s.begin() + n);
    }
    void F32(const float& v) {
        if (!std::isfinite(v)) Fail("a float is not finite");
        Raw(&v, 4);
    }
    template <class T, class F>
    void List(const std::vector<T>& v, std::size_t maxCount, F&& element) {
        if (v.size() > maxCount) Fail("a list of " + std::to_string(v.size()) + " entries is over its bound of " +
                                      std::to_string(maxCount));
        std::uint16_t n = static_cast<std::uint16_t>(std::min(v.size(), maxCount));
        U16(n);
        for (std::size_t i = 0; i < n; ++i) element(*this, v[i]);
    }
    void Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
    }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    void Raw(const void* p, std::size_t n) {
        // The machines we build for are little-endian; the wire is too.
        auto b = static_cast<const std::uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    std::vector<std::uint8_t>& out_;
    std::string error_;
};

// Reads fields in the same order; after the first fault every read is a no-op and `error()` says what was wrong.
class WireReader {
public:
    static constexpr bool kReading = true;
    explicit WireReader(std::span<const std::uint8_t> in) : in_(in) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t remaining() const { return in_.size() - pos_; }
    void Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
    }

    void U8(std::uint8_t& v) { Raw(&v, 1, "byte"); }
    void Bool(bool& v) {
        std::uint8_t b = 0;
        Raw(&b, 1, "flag");
        if (b > 1) Fail("a flag is neither 0 nor 1");
        v = b == 1;
    }
    void U16(std::uint16_t& v) { Raw(&v, 2, "16-bit number"); }
    void U32(std::uint32_t& v) { Raw(&v, 4, "32-bit number"); }
    void I32(std::int32_t& v) { Raw(&v, 4, "32-bit number"); }
    void F32(float& v) {
        Raw(&v, 4, "float");
        if (ok() && !std::isfinite(v)) Fail("a float is not finite");
    }
    void Text(std::string& s, std::size_t maxBytes) {
        std::uint16_t n = 0;
        U16(n);
        if (!ok()) return;
        if (n > maxBytes) return Fail("a text of " + std::to_string(n) + " bytes is over its bound of " +
                                      std::to_string(maxBytes));
        if (n > remaining()) return Fail("a text runs past the end of the message");
        s.assign(reinterpret_cast<const char*>(in_.data() + pos_), n);
        pos_ += n;
        if (!IsValidUtf8(s)) Fail("a text is not valid UTF-8");
    }
    template <class T, class F>
    void List(std::vector<T>& v, std::size_t maxCount, F&& element) {
        std::uint16_t n = 0;
        U16(n);
        if (!ok()) return;
        if (n > maxCount) return Fail("a list of " + std::to_string(n) + " entries is over its bound of " +
                                      std::to_string(maxCount));
        // Every element takes at least one byte: a count the message cannot hold is refused before allocating.
        if (n > remaining()) return Fail("a list runs past the end of the message");
        v.clear();
        v.resize(n);
        for (std::size_t i = 0; i < n && ok(); ++i) element(*this, v[i]);
    }

private:
    void Raw(void* p, std::size_t n, const char* what) {
        if (!ok()) return;
        if (remaining() < n) return Fail(std::string("the message ends inside a ") + what);
        std::memcpy(p, in_.data() + pos_, n);
        pos_ += n;
    }
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace carrom::net
