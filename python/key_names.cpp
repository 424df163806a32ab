/*
 * Looks up key codes by name in a map built once from the platform's key table, and turns an
 * unknown name into an error that lists the accepted forms.
 */
#include "python/key_names.h"

#include "platform/keys/key_names.h"
#include "python/simulator.h"

namespace pyarmsim {

const std::map<std::string, std::vector<uint8_t>>& KeyNames() {
  // Built on the first call and kept until the program exits, so the references both functions
  // return stay valid.
  static const std::map<std::string, std::vector<uint8_t>> names = [] {
    std::map<std::string, std::vector<uint8_t>> table;
    for (const platform::NamedKey& key : platform::KeyNameTable()) {
      // emplace keeps the first entry should a name occur twice in the table.
      table.emplace(key.name, std::vector<uint8_t>(key.codes, key.codes + key.count));
    }
    return table;
  }();
  return names;
}

const std::vector<uint8_t>& KeyCodes(const std::string& name) {
  const auto& names = KeyNames();
  const auto found = names.find(name);
  if (found != names.end()) return found->second;
  throw KeyError("unknown key name '" + name +
                 "': keys are named as session files name them, a printable character ('1', 'a'), Space, "
                 "Enter, Tab, Backspace, Escape, Ctrl+A to Ctrl+Z, ArrowLeft, ArrowRight, ArrowUp, ArrowDown, "
                 "Home, End, PageUp, PageDown, Insert, Delete, F1 to F12 (armsim.KEY_NAMES has them all), or "
                 "given as codes (0, 77 is ArrowRight)");
}

}  // namespace pyarmsim
