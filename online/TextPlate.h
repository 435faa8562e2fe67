// A text's backing plate that is there only while the text says something: the online status line is emptied,
// not hidden, when its message is over.
#pragma once
#include "core/Common.h"
#include "engine/ui/UI.h"

namespace carrom {

class TextPlate : public Component {
public:
    void LateUpdate() override {
        auto* text = gameObject->GetComponent<Text>();
        auto* plate = gameObject->GetComponent<Image>();
        if (text && plate) plate->enabled = !text->text.empty();
    }
};

}  // namespace carrom
