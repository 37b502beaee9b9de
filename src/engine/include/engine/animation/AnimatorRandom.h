#pragma once
// Random choices on an animator.
#include <string>
#include <string_view>

namespace engine {

class Animator;

// Picks one name of the comma-separated list uniformly with the engine's
// random generator, sets that bool parameter to `value` and returns the
// name. Spaces around names are ignored; an empty list sets nothing and
// returns "".
std::string SetBoolRandom(Animator& animator, std::string_view commaSeparatedNames, bool value);

}  // namespace engine
