// Test helper: builds expected MS-NRBF byte streams from hex groups, length-prefixed strings and raw text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nrbftest {

// Gathers bytes through calls that each return the builder, so a whole record can be written as
// one chain. Header and Library are put together from Hex, Int32 and Lps. The finished stream is
// read from the public bytes vector, and its size at any moment is the offset of the next byte.
// FirstDifference takes two finished vectors and shows where they part.
class ByteBuilder {
public:
    // Hex digits, with spaces anywhere: "00 01000000 FFFFFFFF".
    ByteBuilder& Hex(std::string_view hex) {
        int high = -1;
        for (char c : hex) {
            if (c == ' ' || c == '\n') continue;
            int v = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
            if (v < 0) throw std::invalid_argument("bad hex");
            // high keeps the first digit of a pair, or -1 between pairs, so a space may even split
            // a pair: "0 C" gives 0C.
            if (high < 0) {
                high = v;
            } else {
                bytes.push_back(static_cast<std::uint8_t>(high * 16 + v));
                high = -1;
            }
        }
        if (high >= 0) throw std::invalid_argument("odd hex");
        return *this;
    }
    ByteBuilder& Raw(std::string_view text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // LengthPrefixedString: 7-bit groups of the UTF-8 byte count, then the bytes.
    ByteBuilder& Lps(std::string_view text) {
        std::uint32_t n = static_cast<std::uint32_t>(text.size());
        do {
            // The low seven bits go first, and 0x80 marks that more follow: 130 becomes 82 01. The
            // loop runs once even for zero, so empty text still gets its 00.
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            bytes.push_back(n ? b | 0x80 : b);
        } while (n);
        return Raw(text);
    }
    ByteBuilder& Int32(std::int32_t v) {
        // Lowest byte first; the unsigned cast keeps negative values well defined, so -1 gives FF
        // FF FF FF.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    ByteBuilder& Byte(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    ByteBuilder& Header(std::int32_t rootId = 1) { return Hex("00").Int32(rootId).Hex("FFFFFFFF 01000000 00000000"); }
    ByteBuilder& Library(std::int32_t id, std::string_view name) { return Hex("0C").Int32(id).Lps(name); }

    std::vector<std::uint8_t> bytes;
};

inline constexpr std::string_view kFactsLibrary =
    "CarromGameLogic, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// "0005D: 05 01 00 ..." style dump of the first difference, for readable failures.
inline std::string FirstDifference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
    // i stops at the end of the shorter vector when that one is a prefix of the other.
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    if (i == got.size() && i == want.size()) return "identical";
    auto dump = [i](const std::vector<std::uint8_t>& v) {
        std::string s;
        char buf[4];
        for (std::size_t k = i; k < v.size() && k < i + 24; ++k) {
            std::snprintf(buf, sizeof buf, "%02X ", v[k]);
            s += buf;
        }
        return s;
    };
    return "sizes " + std::to_string(got.size()) + " vs " + std::to_string(want.size()) +
           "; first difference at byte " + std::to_string(i) + "\n  got:  " + dump(got) + "\n  want: " + dump(want);
}

}  // namespace nrbftest
