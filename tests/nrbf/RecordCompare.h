// Test helper: compares two records field by field (floats bit for bit) and names the first difference.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/Binding.h"

namespace nrbftest {

// Walks two values of one type in step and leaves the path of the first mismatch in diff.
// SameValue picks its branch by type at compile time and recurses through records, pointers and
// vectors down to SameLeaf, where only the first failure writes diff. Pointers are followed, not
// compared, so whether two members share one object goes unnoticed here.
template <class T>
bool Same(const T& a, const T& b, std::string path, std::string& diff);

inline bool SameLeaf(bool ok, const std::string& path, std::string& diff) {
    if (!ok && diff.empty()) diff = path;
    return ok;
}

// Compared as bits, 0.0 and -0.0 differ, while two NaNs with the same bits match.
inline bool Same(float a, float b, std::string path, std::string& diff) {
    return SameLeaf(std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b), path, diff);
}

template <class T>
bool SameValue(const T& a, const T& b, std::string path, std::string& diff) {
    if constexpr (std::is_same_v<T, float>) {
        return Same(a, b, path, diff);
    } else if constexpr (carrom::records::Record<T>) {
        bool ok = true;
        // The recursive call stands left of &&, so it still runs for the fields after a mismatch;
        // diff keeps the earliest one in T::Fields() order.
        std::apply(
            [&](const auto&... field) {
                ((ok = SameValue(a.*(field.member), b.*(field.member), path + "." + std::string(field.name), diff) &&
                       ok),
                 ...);
            },
            T::Fields());
        return ok;
    } else if constexpr (requires { typename T::element_type; }) {  // shared_ptr
        // Two nulls are equal; a single null is a mismatch and must not reach the dereference
        // below.
        if (!a || !b) return SameLeaf(!a && !b, path + " (null vs non-null)", diff);
        return SameValue(*a, *b, path, diff);
    } else if constexpr (requires {
                             a.size();
                             a[0];
                         } &&
                         !std::is_same_v<T, std::string>) {  // vector
        // Unequal sizes return before the loop, which indexes b by the size of a.
        if (a.size() != b.size())
            return SameLeaf(
                false, path + " (size " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + ")", diff);
        bool ok = true;
        for (std::size_t i = 0; i < a.size(); ++i) {
            using E = std::remove_cvref_t<decltype(a[0])>;
            if constexpr (std::is_same_v<T, std::vector<bool>>)
                ok = SameLeaf(a[i] == b[i], path + "[" + std::to_string(i) + "]", diff) && ok;
            else ok = SameValue<E>(a[i], b[i], path + "[" + std::to_string(i) + "]", diff) && ok;
        }
        return ok;
    } else {
        return SameLeaf(a == b, path, diff);
    }
}

// Empty string when equal, else the path of the first differing field.
template <class R>
std::string FirstRecordDifference(const std::shared_ptr<R>& a, const std::shared_ptr<R>& b) {
    std::string diff;
    SameValue(a, b, std::string(R::kClassName), diff);
    return diff;
}

}  // namespace nrbftest
