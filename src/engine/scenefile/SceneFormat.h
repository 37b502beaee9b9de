#pragma once
// Small text helpers shared by the scene reader and writer: numbers as short
// as they can be written without changing their value, and colours as
// "#RRGGBB" / "#RRGGBBAA".
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/Math.h"

namespace engine::scene_format {

// Whole numbers without a fraction, others in their shortest exact form.
std::string FormatNumber(double value);
// The double whose shortest decimal form is the float's shortest form, so a
// float written and read back is the same float and prints the same text.
double FloatToShortDouble(float value);
// Degrees rounded to 1/10000 and wrapped into [0, 360), so Euler angles read
// back from a quaternion print the same after every round trip.
double TidyDegrees(float degrees);
std::optional<Color> ParseHexColor(std::string_view text);
// Hex form when every channel is an exact multiple of 1/255, else nothing.
std::optional<std::string> HexColor(const Color& c);

}  // namespace engine::scene_format
