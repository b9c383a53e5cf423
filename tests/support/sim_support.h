// Helpers for the tests that run on the simulated PC.
#pragma once
#include <string>
#include <vector>

#include "platform/sim/sim.h"

namespace support {

// Rows `from` to `to` of the screen (1-based), trailing blanks removed.
inline std::vector<std::string> rows(int from, int to) {
    std::vector<std::string> out;
    for (int r = from; r <= to; ++r) out.push_back(sim::row(r));
    return out;
}

// From now on every key prompt is answered by Enter the moment it waits;
// key_prompt_answers counts the keys it took.
inline int key_prompt_answers = 0;
inline void answer_key_prompt() {
    key_prompt_answers = 0;
    sim::pc().on_key_wait = [] {
        ++key_prompt_answers;
        sim::pc().keys.push_back(0x1C0D);
    };
}

}  // namespace support
