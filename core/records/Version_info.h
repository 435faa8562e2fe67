// Version_info: the version file next to the saved match; only its existence is ever tested.
#pragma once

#include <cstdint>
#include <tuple>

#include "core/records/Binding.h"

namespace carrom {

struct Version_info {
    std::int32_t version_code = 0;

    static constexpr std::string_view kClassName = "Version_info";
    static auto Fields() { return std::make_tuple(records::Field{"version_code", &Version_info::version_code}); }
};

}  // namespace carrom
