// The option values with their defaults and ranges, free of any window code.
#pragma once

#include <string>

namespace gw {

// The available characters offered at start: every printable ASCII character and the pound
// and not signs, in an order that the character table keeps (ties go to the first).
inline const std::string kDefaultAvailableCharacters =
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "1234567890"
    "!\"\xA3$%^&*()`-=[];'#,./\\\xAC_+{}:@~<>?| ";

struct IntRange {
  int min;
  int max;
  int Clamp(int v) const { return v < min ? min : v > max ? max : v; }
  bool Contains(int v) const { return v >= min && v <= max; }
};

// The one definition of each option's range: the options window's fields, the tool's argument
// parser and the run (which takes a value typed out of range as the nearest in range) all use it.
inline constexpr IntRange kShrinkRange{1, 100};    // horizontalShrink, verticalShrink
inline constexpr IntRange kContrastRange{0, 100};  // contrast

struct OptionValues {
  std::string availableCharacters = kDefaultAvailableCharacters;
  bool colour = false;
  int horizontalShrink = 100;
  int verticalShrink = 100;
  int contrast = 0;
};

}  // namespace gw
