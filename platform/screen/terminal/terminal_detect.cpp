#include "platform/screen/terminal/terminal_detect.h"

#include <chafa.h>

#include <cctype>
#include <string_view>

namespace platform {

namespace {

bool Has(const ChafaTermInfo* info, ChafaTermSeq seq) { return chafa_term_info_have_seq(info, seq) != 0; }

// The best image protocol that the terminal's description names: kitty,
// then sixel, then iTerm2; symbols where it names none.
PictureKind DescribedKind(const ChafaTermInfo* info) {
  if (Has(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) return PictureKind::kKitty;
  if (Has(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return PictureKind::kSixel;
  if (Has(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) return PictureKind::kIterm;
  return PictureKind::kSymbols;
}

// The colours that the description has sequences for. A canvas made for
// more colours than those prints without any (tmux's description, without
// COLORTERM, has 256 colours and no true colour).
PictureColours DescribedColours(const ChafaTermInfo* info) {
  if (Has(info, CHAFA_TERM_SEQ_SET_COLOR_FG_DIRECT) && Has(info, CHAFA_TERM_SEQ_SET_COLOR_BG_DIRECT)) {
    return PictureColours::kTrueColour;
  }
  if (Has(info, CHAFA_TERM_SEQ_SET_COLOR_FG_256) && Has(info, CHAFA_TERM_SEQ_SET_COLOR_BG_256)) {
    return PictureColours::k240;
  }
  if (Has(info, CHAFA_TERM_SEQ_SET_COLOR_FG_16) && Has(info, CHAFA_TERM_SEQ_SET_COLOR_BG_16)) {
    return PictureColours::k16;
  }
  if (Has(info, CHAFA_TERM_SEQ_SET_COLOR_FG_8) && Has(info, CHAFA_TERM_SEQ_SET_COLOR_BG_8)) {
    return PictureColours::k8;
  }
  return PictureColours::kForegroundOnly;
}

PictureKind ForcedKind(TerminalMode mode, PictureKind described) {
  switch (mode) {
    case TerminalMode::kKitty: return PictureKind::kKitty;
    case TerminalMode::kSixel: return PictureKind::kSixel;
    case TerminalMode::kIterm: return PictureKind::kIterm;
    case TerminalMode::kSymbols: return PictureKind::kSymbols;
    case TerminalMode::kAuto: break;
  }
  return described;
}

// The value of `name` in the environment; nullptr where it has none.
const char* Lookup(char** environment, std::string_view name) {
  for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=') {
      return *entry + name.size() + 1;
    }
  }
  return nullptr;
}

bool StartsWith(const char* text, std::string_view start) {
  return text != nullptr && std::string_view(text).substr(0, start.size()) == start;
}

// Whether the locale's characters are UTF-8, as its name says: the first of
// LC_ALL, LC_CTYPE and LANG that is set, as the C library takes them.
bool Utf8Locale(char** environment) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = Lookup(environment, name);
    if (value == nullptr || *value == '\0') continue;
    std::string folded;
    for (const char* c = value; *c != '\0'; ++c) {
      if (*c != '-' && *c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return folded.find("utf8") != std::string::npos;
  }
  return false;
}

// The terminal multiplexer that armsim runs inside; nullptr for none.
const char* Multiplexer(char** environment) {
  const char* term = Lookup(environment, "TERM");
  const char* tmux = Lookup(environment, "TMUX");
  if ((tmux != nullptr && *tmux != '\0') || StartsWith(term, "tmux")) return "tmux";
  if (StartsWith(term, "screen")) return "screen";
  return nullptr;
}

const char* ModeName(PictureKind kind) {
  switch (kind) {
    case PictureKind::kKitty: return "kitty";
    case PictureKind::kSixel: return "sixel";
    case PictureKind::kIterm: return "iterm";
    case PictureKind::kSymbols: break;
  }
  return "symbols";
}

}  // namespace

TerminalTraits DetectTerminal(TerminalMode mode, char** environment, const TerminalKeys::Answers* answers) {
  TerminalTraits traits;
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  traits.colours = DescribedColours(info);
  const PictureKind described = DescribedKind(info);
  chafa_term_info_unref(info);
  traits.kind = ForcedKind(mode, described);
  traits.consoleFont = StartsWith(Lookup(environment, "TERM"), "linux");
  traits.utf8 = Utf8Locale(environment);
  const char* multiplexer = Multiplexer(environment);
  const bool asked = mode != TerminalMode::kAuto;
  if (multiplexer != nullptr && (traits.kind == PictureKind::kKitty || traits.kind == PictureKind::kIterm)) {
    if (asked) {
      traits.warning = std::string("ARMSIM_TERMINAL=") + ModeName(traits.kind) + ": " + multiplexer +
                       " passes no such images on; the picture is drawn with symbols";
    }
    traits.kind = PictureKind::kSymbols;
  }
  traits.ask = traits.kind == PictureKind::kSixel || (!asked && traits.kind == PictureKind::kSymbols);
  if (answers == nullptr || !traits.ask) return traits;

  const bool sixel = answers->attributes && answers->sixel;
  if (sixel && !asked && traits.kind == PictureKind::kSymbols) traits.kind = PictureKind::kSixel;
  if (traits.kind == PictureKind::kSixel && multiplexer != nullptr && !sixel) {
    if (asked) {
      traits.warning = std::string("ARMSIM_TERMINAL=sixel: ") + multiplexer +
                       " says it shows no sixel images; the picture is drawn with symbols";
    }
    traits.kind = PictureKind::kSymbols;
  }
  traits.mostPixels = {answers->sixelWidth, answers->sixelHeight};
  return traits;
}

}  // namespace platform
