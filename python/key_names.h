#pragma once
// Keys by the names that session files write beside their codes (the
// keyboard service's one table, KeyName): "1", "a", "Space", "Escape",
// "Ctrl+C", "ArrowRight", "F1"... each with the codes getch delivers for it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pyarmsim {

// Every name, with its codes: one, or 0 and the scan code of an extended key.
const std::map<std::string, std::vector<uint8_t>>& KeyNames();

// The codes of `name`; throws KeyError naming it, and where the names are,
// for a name that is no key's.
const std::vector<uint8_t>& KeyCodes(const std::string& name);

}  // namespace pyarmsim
