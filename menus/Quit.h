// The quit and pause menus' class-wide lock: while a menu covers the board, striker input is ignored.
#pragma once
#include "core/Common.h"

namespace carrom {

class Quit : public Component {
public:
    static inline bool menulock = false;
    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
