// What the terminal screen makes of the bytes a terminal sends: one table of
// byte strings, as they come in reads with silences between them, and the
// codes they give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/terminal/terminal_keys.h"

namespace {

using platform::TerminalKeys;

// Between reads: kEscapeWaitMs of silence.
const std::string kSilence = "<silence>";

// An extended key arrives as two codes, a zero and then the scan code, so Ext(77) is the bytes 0
// and 77. The zero is built with a count because a plain "\0" literal would convert to an empty
// string.
std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

struct KeyCase {
  const char* name;
  // Each entry is one call of the decoder's Feed, or kSilence. Literals such as "\x1b" "2" are
  // written in two parts because a hex escape takes in every hex digit that follows it. An entry
  // with a NUL inside needs an explicit length, or it would end there.
  std::vector<std::string> reads;
  // All codes of the case in one string, whichever read produced them; when each one arrived is
  // not checked.
  std::string codes;
};

// Feeds the reads in order; after a silence, and at the end where a
// sequence is still open, the decoder is told that the wait is over, as the
// screen does.
void Feed(TerminalKeys& keys, const std::vector<std::string>& reads, std::string& codes) {
  for (const std::string& read : reads) {
    if (read == kSilence) {
      // This does not stop the case: Expire is still called, and the codes are compared as well.
      EXPECT_TRUE(keys.Waiting()) << "a silence that nothing waits for";
      keys.Expire(codes);
    } else {
      keys.Feed(read, codes);
    }
  }
  // Lets a case leave out a final kSilence. It also brings a lone ESC that is still held into the
  // codes as an Escape, where the comparison sees it.
  if (keys.Waiting()) keys.Expire(codes);
}

// Each call has a decoder of its own, so a sequence left open by one case cannot swallow the start
// of the next.
std::string Decode(const std::vector<std::string>& reads) {
  TerminalKeys keys;
  std::string codes;
  Feed(keys, reads, codes);
  return codes;
}

// Writes the codes as decimal numbers, so that zeros and control codes can be read in a failure:
// Ext(77) becomes "0 77 ". Without the cast, F11's 133 would come out as -123 where char is
// signed.
std::string Printable(const std::string& codes) {
  std::string text;
  for (const char c : codes) text += std::to_string(static_cast<unsigned char>(c)) + " ";
  return text;
}

void ExpectCases(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Printable(Decode(c.reads)), Printable(c.codes)) << c.name;
  }
}

// DEL and Ctrl+H must both give code 8. In the last case a two-byte character is cut between the
// reads, so the second read opens with a continuation byte, which has to be dropped without the
// byte before it.
TEST(TerminalKeys, PlainBytesAreTheirKeys) {
  ExpectCases({
      {"digits, letters, space", {"123 aZ~"}, "123 aZ~"},
      {"Enter is carriage return", {"\r"}, "\r"},
      {"Tab", {"\t"}, "\t"},
      {"Backspace as DEL", {"\x7f"}, "\b"},
      {"Backspace as Ctrl+H", {"\b"}, "\b"},
      {"Ctrl+A and Ctrl+Y", {"\x01\x19"}, "\x01\x19"},
      {"Ctrl+C is Escape", {"\x03"}, "\x1b"},
      {"NUL would start an extended key: none", {std::string("1\0" "2", 3)}, "12"},
      {"Ctrl with \\ ] ^ _: none", {"\x1c\x1d\x1e\x1f"}, ""},
      {"characters beyond ASCII are dropped, split or not", {"a\xc3", "\xa9" "b\xe2\x82\xac"}, "ab"},
  });
}

// ESC is a key and also the start of every sequence, so it is held until the next byte or a
// silence settles it. A second ESC makes the first a key: ESC ESC [ C gives 27, 0, 77. Another
// plain byte absorbs it as Alt, so ESC and Ctrl+C give one 27, not two.
TEST(TerminalKeys, EscapeAloneNeedsSilence) {
  ExpectCases({
      {"Escape, then silence", {"\x1b", kSilence}, "\x1b"},
      {"Escape, silence, then a digit", {"\x1b", kSilence, "2"}, "\x1b" "2"},
      {"Escape twice", {"\x1b\x1b", kSilence}, "\x1b\x1b"},
      {"Escape before an arrow", {"\x1b\x1b[C"}, "\x1b" + Ext(77)},
      {"Alt with a digit is the digit", {"\x1b" "2"}, "2"},
      {"Alt with Enter is Enter", {"\x1b\r"}, "\r"},
      {"Escape then Ctrl+C", {"\x1b\x03"}, "\x1b"},
  });
  // Driven directly, because the helper above expires an open sequence before it returns and would
  // hide that ESC is still pending.
  TerminalKeys keys;
  std::string codes;
  keys.Feed("\x1b", codes);
  EXPECT_TRUE(keys.Waiting());
  EXPECT_EQ(codes, "");
}

// The final byte decides how the numbers count. Before ~ the first number names the key, so 24;5~
// is F12 and the 5 is ignored; before a letter the letter names it, so 1;5C is Right although 1~
// is Home. The numbers have gaps, with 15 for F5 but 17 for F6, and the codes jump from 68 for F10
// to 133 for F11.
TEST(TerminalKeys, ExtendedKeysInEveryFormTheTerminalsSend) {
  ExpectCases({
      // The arrows, CSI (normal cursor keys) and SS3 (application mode).
      {"Up", {"\x1b[A"}, Ext(72)},
      {"Down", {"\x1b[B"}, Ext(80)},
      {"Right", {"\x1b[C"}, Ext(77)},
      {"Left", {"\x1b[D"}, Ext(75)},
      {"Up, SS3", {"\x1bOA"}, Ext(72)},
      {"Down, SS3", {"\x1bOB"}, Ext(80)},
      {"Right, SS3", {"\x1bOC"}, Ext(77)},
      {"Left, SS3", {"\x1bOD"}, Ext(75)},
      {"Ctrl+Right: the modifier is dropped", {"\x1b[1;5C"}, Ext(77)},
      {"Shift+Left, SS3 with a modifier", {"\x1bO2D"}, Ext(75)},
      // Home, End, the editing keys.
      {"Home, xterm", {"\x1b[H"}, Ext(71)},
      {"Home, SS3", {"\x1bOH"}, Ext(71)},
      {"Home, console and tmux", {"\x1b[1~"}, Ext(71)},
      {"Home, rxvt", {"\x1b[7~"}, Ext(71)},
      {"End, xterm", {"\x1b[F"}, Ext(79)},
      {"End, SS3", {"\x1bOF"}, Ext(79)},
      {"End, console and tmux", {"\x1b[4~"}, Ext(79)},
      {"End, rxvt", {"\x1b[8~"}, Ext(79)},
      {"Insert", {"\x1b[2~"}, Ext(82)},
      {"Delete", {"\x1b[3~"}, Ext(83)},
      {"PgUp", {"\x1b[5~"}, Ext(73)},
      {"PgDn", {"\x1b[6~"}, Ext(81)},
      {"Shift+Insert, rxvt", {"\x1b[2$"}, Ext(82)},
      {"Ctrl+Delete, rxvt", {"\x1b[3^"}, Ext(83)},
      {"Ctrl+PgUp, xterm", {"\x1b[5;5~"}, Ext(73)},
      // Function keys: xterm and tmux (SS3 for F1-F4), the Linux console,
      // rxvt, and xterm's modified F1-F4.
      {"F1, SS3", {"\x1bOP"}, Ext(59)},
      {"F2, SS3", {"\x1bOQ"}, Ext(60)},
      {"F3, SS3", {"\x1bOR"}, Ext(61)},
      {"F4, SS3", {"\x1bOS"}, Ext(62)},
      {"F1, console", {"\x1b[[A"}, Ext(59)},
      {"F5, console", {"\x1b[[E"}, Ext(63)},
      {"F1, rxvt", {"\x1b[11~"}, Ext(59)},
      {"F4, rxvt", {"\x1b[14~"}, Ext(62)},
      {"F5", {"\x1b[15~"}, Ext(63)},
      {"F6", {"\x1b[17~"}, Ext(64)},
      {"F7", {"\x1b[18~"}, Ext(65)},
      {"F8", {"\x1b[19~"}, Ext(66)},
      {"F9", {"\x1b[20~"}, Ext(67)},
      {"F10", {"\x1b[21~"}, Ext(68)},
      {"F11", {"\x1b[23~"}, Ext(133)},
      {"F12", {"\x1b[24~"}, Ext(134)},
      {"Shift+F1, xterm", {"\x1b[1;2P"}, Ext(59)},
      {"Ctrl+F12", {"\x1b[24;5~"}, Ext(134)},
      // The keypad in application mode types what it types otherwise.
      {"keypad 2 and Enter", {"\x1bOr\x1bOM"}, "2\r"},
      {"Shift+Tab is Tab", {"\x1b[Z"}, "\t"},
      {"keys in a row, one read", {"1\x1b[C2\x1bOD \x1b[2~"}, "1" + Ext(77) + "2" + Ext(75) + " " + Ext(82)},
  });
}

// The decoder keeps its place between calls of Feed, and no silence is given here, so only the
// bytes themselves complete a key. In the last case the 3 is a key of the first read, while ESC [
// waits for the D.
TEST(TerminalKeys, SequencesSplitAcrossReadsGiveTheSameKeys) {
  ExpectCases({
      {"ESC | [C", {"\x1b", "[C"}, Ext(77)},
      {"ESC [ | C", {"\x1b[", "C"}, Ext(77)},
      {"ESC O | D", {"\x1bO", "D"}, Ext(75)},
      {"F12 a byte at a time", {"\x1b", "[", "2", "4", "~"}, Ext(134)},
      {"console F3 a byte at a time", {"\x1b", "[", "[", "C"}, Ext(61)},
      {"a key, then half of the next", {"3\x1b[", "D"}, "3" + Ext(75)},
  });
}

// Dropped whole means that no byte of the sequence turns up as a key. The digit after many of them
// shows that the decoder has found the end and takes plain keys again. A silence after ESC [ gives
// nothing, unlike one after ESC alone, which gives Escape.
TEST(TerminalKeys, UnknownAndCutOffSequencesAreDroppedWhole) {
  ExpectCases({
      // Unknown, whole.
      {"ESC [ 2 0 0 ~ (bracketed paste start)", {"\x1b[200~"}, ""},
      {"ESC [ 9 9 ~", {"\x1b[99~"}, ""},
      {"a mouse report, SGR", {"\x1b[<0;12;5M" "2"}, "2"},
      {"a private reply", {"\x1b[?62;4c" "3"}, "3"},
      {"an intermediate byte", {"\x1b[2 q" "1"}, "1"},
      {"keypad 5, xterm", {"\x1b[E"}, ""},
      {"console F6 form that does not exist", {"\x1b[[F" "2"}, "2"},
      {"SS3 with an unknown final", {"\x1bOz" "2"}, "2"},
      {"a number too large for any key", {"\x1b[99999999999999~" "2"}, "2"},
      {"a sequence too long for any key", {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1C" "2"}, "2"},
      {"too long, split", {"\x1b[1;1;1;1;1;1;1;1;1;", "1;1;1;1;1;1;1;1C", "2"}, "2"},
      // Cut off by silence: nothing of it arrives.
      {"ESC [ then silence", {"\x1b[", kSilence, "2"}, "2"},
      {"ESC [ 2 then silence", {"\x1b[2", kSilence, "2"}, "2"},
      {"ESC [ 1 ; then silence", {"\x1b[1;", kSilence, "1"}, "1"},
      {"ESC O then silence", {"\x1bO", kSilence}, ""},
      {"ESC [ [ then silence", {"\x1b[[", kSilence}, ""},
      // Cut off by a byte that cannot go on: that byte counts afresh.
      {"ESC [ 2, then an arrow", {"\x1b[2\x1b[D"}, Ext(75)},
      {"ESC [ 1, then Enter", {"\x1b[1\r"}, "\r"},
      {"ESC O, then Ctrl+C", {"\x1bO\x03"}, "\x1b"},
      {"ESC [ [, then an arrow", {"\x1b[[\x1b[A"}, Ext(72)},
      {"ESC [ 2, then a byte beyond ASCII", {"\x1b[2\xc3\xa9" "3"}, "3"},
  });
}

// Byte 26 gives no code but sets a request that TakeSuspend reports, which KeyCase has no field
// for; hence a table of its own.
TEST(TerminalKeys, CtrlZIsNoKeyButAsksToSuspend) {
  struct SuspendCase {
    const char* name;
    std::vector<std::string> reads;
    std::string codes;
    bool suspend;
  };
  const SuspendCase cases[] = {
      {"Ctrl+Z alone", {"\x1a"}, "", true},
      {"keys around it stay keys", {"1\x1a" "2"}, "12", true},
      {"after ESC: Ctrl+Z still", {"\x1b\x1a"}, "", true},
      {"Ctrl+Y is a key", {"\x19"}, "\x19", false},
  };
  for (const SuspendCase& c : cases) {
    TerminalKeys keys;
    std::string codes;
    // Decode would destroy its decoder on return, and the suspend request has to be read from it
    // afterwards.
    Feed(keys, c.reads, codes);
    EXPECT_EQ(Printable(codes), Printable(c.codes)) << c.name;
    EXPECT_EQ(keys.TakeSuspend(), c.suspend) << c.name;
    // The call before has cleared the request, so this one must find none, even where there was
    // one.
    EXPECT_FALSE(keys.TakeSuspend()) << c.name << ": taken once";
  }
}

// A reply ending in c sets attributes, and sixel if a 4 follows the first number. One ending in S
// gives the largest sixel image, but only for item 2 with status 0: ?2;0;1000;920S gives 1000 and
// 920, while ?2;3;0;0S leaves both at 0.
TEST(TerminalKeys, TheTerminalsAnswersAreNotedAndAreNoKeys) {
  struct AnswerCase {
    const char* name;
    std::vector<std::string> reads;
    std::string codes;
    // The cases fill this by position, so the order of the fields in Answers matters here.
    TerminalKeys::Answers answers;  // attributes, sixel, sixelWidth, sixelHeight
  };
  // The longest reply here is longer than the runs of "1;" that are dropped as too long for a key,
  // so a length limit that suits keys alone would lose it.
  const AnswerCase cases[] = {
      {"xterm -ti vt340: sixel", {"\x1b[?63;1;2;4;6;9;15;22c"}, "", {true, true, 0, 0}},
      {"xterm: none", {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}, "", {true, false, 0, 0}},
      {"tmux", {"\x1b[?1;2c"}, "", {true, false, 0, 0}},
      // A class of 4 is no attribute.
      {"VT132", {"\x1b[?4;2c"}, "", {true, false, 0, 0}},
      {"the sixel limit, then the attributes, keys around them",
       {"1\x1b[?2;0;1000;920S\x1b[?63;4c" "2"}, "12", {true, true, 1000, 920}},
      {"split across reads", {"\x1b[?2;0;10", "24;768S\x1b[?6", "2;4c"}, "", {true, true, 1024, 768}},
      {"a limit that failed", {"\x1b[?2;3;0;0S"}, "", {false, false, 0, 0}},
      {"a limit of another item", {"\x1b[?1;0;256S"}, "", {false, false, 0, 0}},
      {"the longest attributes still read",
       {"\x1b[?65;1;2;3;4;6;7;8;9;12;15;16;17;18;19;21;22;23;24;25;28;29;42c" "3"}, "3", {true, true, 0, 0}},
  };
  for (const AnswerCase& c : cases) {
    TerminalKeys keys;
    std::string codes;
    Feed(keys, c.reads, codes);
    EXPECT_EQ(Printable(codes), Printable(c.codes)) << c.name;
    const TerminalKeys::Answers& got = keys.answers();
    // Compared as one list of numbers, so that a failure shows all four values together; the two
    // flags become 0 or 1.
    EXPECT_EQ(std::vector<int>({got.attributes, got.sixel, got.sixelWidth, got.sixelHeight}),
              std::vector<int>({c.answers.attributes, c.answers.sixel, c.answers.sixelWidth, c.answers.sixelHeight}))
        << c.name;
  }
}

}  // namespace
