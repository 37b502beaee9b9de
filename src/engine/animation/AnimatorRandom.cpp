/*
 * Sets one randomly picked name from a comma-separated list on the animator and returns it, or an
 * empty string for a blank list.
 */
#include "engine/animation/AnimatorRandom.h"

#include "engine/animation/Animator.h"
#include "engine/runtime/Random.h"
#include "runtime/TextParse.h"

namespace engine {

std::string SetBoolRandom(Animator& animator, std::string_view names, bool value) {
    if (TrimBlanks(names).empty()) return {};
    int count = 1;
    for (char c : names)
        if (c == ',') ++count;
    int pick = Random::Range(0, count);
    size_t begin = 0;
    // Each step passes one comma: in "A,B,C" a pick of 2 moves begin from 0 to 2 to 4.
    for (int i = 0; i < pick; ++i) begin = names.find(',', begin) + 1;
    size_t end = names.find(',', begin);
    std::string_view chosen =
        TrimBlanks(names.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    animator.SetBool(chosen, value);
    return std::string(chosen);
}

}  // namespace engine
