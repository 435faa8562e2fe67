// SPosition: a piece position in the saved match.
#pragma once

#include <tuple>

#include "core/records/Binding.h"

namespace carrom {

struct SPosition {
    float x = 0;
    float y = 0;
    float z = 0;

    static constexpr std::string_view kClassName = "SPosition";
    static auto Fields() {
        using R = SPosition;
        return std::make_tuple(records::Field{"x", &R::x}, records::Field{"y", &R::y}, records::Field{"z", &R::z});
    }
};

}  // namespace carrom
