/*
 * Picks one name at random from a comma-separated list, sets that bool on the animator and returns
 * the name, or an empty string when the list is blank.
 */
#include "platform/animation/AnimatorRandom.h"

#include "platform/animation/Animator.h"
#include "platform/core/Random.h"

namespace engine {
namespace {
std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}
}  // namespace

std::string SetBoolRandom(Animator& animator, std::string_view names, bool value) {
    if (Trim(names).empty()) return {};
    int count = 1;
    for (char c : names)
        if (c == ',') ++count;
    int pick = Random::Range(0, count);
    size_t begin = 0;
    // Steps past one comma per skipped name: for "a, b ,c" and pick 1, begin is 2 and end is 5,
    // which trims to "b".
    for (int i = 0; i < pick; ++i) begin = names.find(',', begin) + 1;
    size_t end = names.find(',', begin);
    std::string_view chosen =
        Trim(names.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    animator.SetBool(chosen, value);
    return std::string(chosen);
}

}  // namespace engine
