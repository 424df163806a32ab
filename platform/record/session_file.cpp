/*
 * Turns session text into keys and keys back into text. ParseSession walks the text line by line,
 * checks the first line with ParseHeader, strips each later one with Content and hands it to
 * ParseKey together with the time of the key before, so the order is checked as keys arrive.
 * Faults go through Refuse, which leaves no partial result. For writing, FormatSession joins the
 * header, a FormatKeyLine result for each key and the end line.
 */
#include "platform/record/session_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace platform {

namespace {

constexpr std::string_view kFormatName = "armsim-session";
constexpr uint64_t kVersion = 1;
constexpr std::string_view kEndWord = "end";
constexpr std::string_view kBlanks = " \t";
constexpr uint64_t kHighestCode = 255;

// What a line says: without its line ending, its comment and the blanks
// around the rest.
std::string_view Content(std::string_view line) {
  // Lines are split at '\n' alone, so this lets a file with CRLF endings read the same.
  if (line.ends_with('\r')) line.remove_suffix(1);
  // Without a '#', find gives npos and substr keeps the whole line. "1250 77  # ArrowRight" comes
  // out as "1250 77".
  line = line.substr(0, line.find('#'));
  const size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

// The blank-separated words of a line's content, at most `most` of them;
// false where there are more.
bool SplitWords(std::string_view content, std::string_view* words, size_t most, size_t& count) {
  // Expects content without leading blanks, as Content returns it; one would yield an empty first
  // word. From "1250 77", `end` is 4 and `next` is 5, which leaves "77" for the second round.
  count = 0;
  while (!content.empty()) {
    if (count == most) return false;
    const size_t end = std::min(content.find_first_of(kBlanks), content.size());
    words[count++] = content.substr(0, end);
    const size_t next = content.find_first_not_of(kBlanks, end);
    content = next == std::string_view::npos ? std::string_view{} : content.substr(next);
  }
  return true;
}

enum class Number { kGood, kNone, kTooLarge };

// A word of decimal digits as a number of at most `most`.
Number ParseNumber(std::string_view word, uint64_t most, uint64_t& value) {
  if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos) return Number::kNone;
  const auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), value);
  // On overflow from_chars leaves `value` as it was, so the failure has to count as too large by
  // itself.
  if (failure == std::errc::result_out_of_range || value > most) return Number::kTooLarge;
  return end == word.data() + word.size() ? Number::kGood : Number::kNone;
}

// The first line: the format's name and its version.
bool ParseHeader(std::string_view line, std::string& reason) {
  std::string_view words[2];
  size_t count = 0;
  if (!SplitWords(Content(line), words, 2, count) || count == 0 || words[0] != kFormatName) {
    reason = "not an armsim session file: the first line must be 'armsim-session 1'";
    return false;
  }
  uint64_t version = 0;
  const Number number = count == 2 ? ParseNumber(words[1], UINT64_MAX, version) : Number::kNone;
  if (number == Number::kNone) {
    reason = "the first line names no version: it must be 'armsim-session 1'";
    return false;
  }
  if (number == Number::kTooLarge || version != kVersion) {
    const std::string which = number == Number::kTooLarge ? "another version" : "version " + std::to_string(version);
    reason = "a session file of " + which + "; this armsim reads version 1";
    return false;
  }
  return true;
}

// A key line's time and code.
bool ParseKey(std::string_view content, int64_t previousMs, SessionKey& key, std::string& reason) {
  std::string_view words[2];
  size_t count = 0;
  uint64_t ms = 0;
  uint64_t code = 0;
  if (!SplitWords(content, words, 2, count) || count != 2) {
    reason = "garbled: a key line is a time in ms and a key code";
    return false;
  }
  const Number time = ParseNumber(words[0], kMaxSessionMs, ms);
  const Number number = ParseNumber(words[1], kHighestCode, code);
  // Both words must be digits before either range is judged: "x 999" is garbled, not a code out of
  // range.
  if (time == Number::kNone || number == Number::kNone) {
    reason = "garbled: a key line is a time in ms and a key code, in digits";
    return false;
  }
  if (time == Number::kTooLarge) {
    reason = "a time over " + std::to_string(kMaxSessionMs) + " ms";
    return false;
  }
  if (number == Number::kTooLarge) {
    reason = "a key code outside 0-255";
    return false;
  }
  // Equal times pass, since an extended key is two codes that may share one time: 1250 0, then
  // 1250 77.
  if (static_cast<int64_t>(ms) < previousMs) {
    reason = "the time goes back, to " + std::to_string(ms) + " ms after " + std::to_string(previousMs) + " ms";
    return false;
  }
  key = {static_cast<int64_t>(ms), static_cast<uint8_t>(code)};
  return true;
}

// Drops the keys read so far and returns false, so that ParseSession can return the result
// directly.
bool Refuse(size_t line, std::string reason, std::vector<SessionKey>& keys, SessionError& error) {
  keys.clear();
  error = {line, std::move(reason)};
  return false;
}

}  // namespace

bool ParseSession(std::string_view text, std::vector<SessionKey>& keys, SessionError& error) {
  keys.clear();
  if (text.size() > kMaxSessionBytes) {
    return Refuse(0, "larger than " + std::to_string(kMaxSessionBytes >> 20) + " MiB", keys, error);
  }
  if (text.empty()) return Refuse(1, "empty: not a session file", keys, error);
  std::string reason;
  bool ended = false;
  size_t number = 0;
  size_t at = 0;
  while (at < text.size()) {
    ++number;
    const size_t newline = text.find('\n', at);
    const bool whole = newline != std::string_view::npos;
    const std::string_view line = text.substr(at, whole ? newline - at : std::string_view::npos);
    at = whole ? newline + 1 : text.size();
    if (number == 1) {
      if (!ParseHeader(line, reason)) return Refuse(1, reason, keys, error);
      if (!whole) return Refuse(1, "cut short after the first line", keys, error);
      continue;
    }
    const std::string_view content = Content(line);
    // Blank and comment lines are skipped even after the end line, where other text is refused.
    if (content.empty()) continue;
    if (ended) return Refuse(number, "text after the end line", keys, error);
    // Tested before the check for a missing newline, so an end line without one still closes the
    // file.
    if (content == kEndWord) {
      ended = true;
      continue;
    }
    // What a session cut in the middle of a line left: not to be read as a
    // key, whatever its part says.
    if (!whole) return Refuse(number, "cut short in the middle of the line", keys, error);
    SessionKey key{};
    if (!ParseKey(content, keys.empty() ? 0 : keys.back().ms, key, reason)) {
      return Refuse(number, reason, keys, error);
    }
    keys.push_back(key);
  }
  if (!ended) return Refuse(number + 1, "cut short: the end line is missing", keys, error);
  return true;
}

std::string DescribeSessionError(const SessionError& error) {
  return (error.line > 0 ? "line " + std::to_string(error.line) + ": " : "") + error.reason;
}

// Writes no terminating null; the caller goes by the returned length. At the longest valid time
// and code the numbers take 12 + 1 + 3 = 16 bytes, the comment mark 4 and the newline 1, which
// leaves 43 of the 64 for the name.
size_t FormatKeyLine(SessionKey key, const char* name, char* line) {
  constexpr std::string_view kComment = "  # ";
  // to_chars rather than snprintf: the same digits, and the browser build
  // carries no printf for them.
  char* end = std::to_chars(line, line + kMaxKeyLineBytes, static_cast<long long>(key.ms)).ptr;
  *end++ = ' ';
  end = std::to_chars(end, line + kMaxKeyLineBytes, static_cast<unsigned>(key.code)).ptr;
  size_t length = static_cast<size_t>(end - line);
  if (name != nullptr) {
    // The name ends at a line ending, and leaves room for the newline.
    const size_t nameLength = std::min(std::strcspn(name, "\r\n"), kMaxKeyLineBytes - 1 - length - kComment.size());
    std::memcpy(line + length, kComment.data(), kComment.size());
    length += kComment.size();
    std::memcpy(line + length, name, nameLength);
    length += nameLength;
  }
  line[length++] = '\n';
  return length;
}

std::string FormatSession(std::span<const SessionKey> keys, KeyNamer names) {
  std::string text(names == nullptr ? kSessionFirstLine : kSessionHeader);
  ScanCodes scanCodes;
  char line[kMaxKeyLineBytes];
  for (const SessionKey& key : keys) {
    // Each code is fed once and in order, because the answer depends on the code before. In 0, 0,
    // 77 the second 0 is the scan code, and 77 is then an ordinary code.
    const bool scan = scanCodes.IsScanCode(key.code);
    text.append(line, FormatKeyLine(key, names == nullptr ? nullptr : names(key.code, scan), line));
  }
  text += kSessionEnd;
  return text;
}

}  // namespace platform
