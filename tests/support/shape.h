#pragma once
// Whether a text has a shape: the shape's characters as they are, but each
// # for one digit. For the texts that hold a time or a date ("saved
// armsim-########-######.png"), without a regular expression, whose
// standard library code the sanitized build warns about.

#include <string_view>

inline bool HasShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '#' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}
