// The notice line: shows each queued notice for kShownSeconds, then the next, and hands out the outcomes of the
// saves the writer thread finished (their reports post notices here) once a frame.
#include "menus/Notice.h"

#include <algorithm>

#include "core/records/RecordWriter.h"
#include "engine/core/Time.h"

namespace carrom {

void Notice::Post(const std::string& text) {
    if (text.empty() || text == showing || std::find(queued.begin(), queued.end(), text) != queued.end()) return;
    queued.push_back(text);
}

void Notice::Withdraw(const std::string& text) {
    queued.erase(std::remove(queued.begin(), queued.end(), text), queued.end());
    if (!text.empty() && showing == text) remaining = 0;  // the next frame shows the next notice, or none
}

void Notice::Start() { Show(); }

void Notice::Update() {
    RecordWriter::Deliver();
    if (remaining > 0) remaining -= Time::deltaTime;
    if (remaining <= 0) {
        showing.clear();
        remaining = 0;
        if (!queued.empty()) {
            showing = queued.front();
            queued.pop_front();
            remaining = kShownSeconds;
        }
    }
    Show();
}

void Notice::Show() {
    if (label) label->text = showing;
    if (panel && panel->activeSelf() != !showing.empty()) panel->SetActive(!showing.empty());
}

}  // namespace carrom
