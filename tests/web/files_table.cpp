// The calls on files that the program makes, each with what it gave, one a
// line, for holding the browser build's files (platform/os/files_web.cpp) to
// the system's: built natively (tests/CMakeLists.txt) it runs in an empty
// folder of its own, built for the browser (tests/web/CMakeLists.txt) in the
// files in its memory, and files.test.js compares the two. The paths are
// relative, so that both start from their working folder; the file
// fixture/font.txt is there from the start, as the fonts are in the page.
// The browser build prints its page's calls (armsim_file_*) after them, on
// lines of their own.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/read_file.h"
#include "platform/record/output_file.h"
#include "platform/record/session_io.h"

#ifdef __EMSCRIPTEN__
#include "platform/os/files_web.h"
#endif

namespace {

// Both builds take the fixture from these bytes, so the lines about the font can be compared. Uses
// of it take sizeof minus 1, to leave out the final zero.
constexpr char kFont[] = "a font's strokes\n";

// Names rather than numbers, because errno values differ between systems while the names do not.
// Two errors missing from this list would both print as "another error" and compare equal, so a
// call that can give a new one needs a case here.
const char* ErrorName(int error) {
  switch (error) {
    case 0: return "ok";
    case ENOENT: return "ENOENT";
    case ENOTDIR: return "ENOTDIR";
    case EISDIR: return "EISDIR";
    case EEXIST: return "EEXIST";
    case EBADF: return "EBADF";
    case EINVAL: return "EINVAL";
    case ESPIPE: return "ESPIPE";
    default: return "another error";
  }
}

// A call's result: "ok" or its value where it succeeded, else its errno's name.
void Say(const char* what, long result) {
  // The call is made as the argument, before Say is entered, and nothing runs between it and the
  // reading of errno below.
  if (result >= 0) std::printf("%s: %ld\n", what, result);
  else std::printf("%s: %s\n", what, ErrorName(errno));
}

// Prints a file on one line whatever it holds, or the reason it could not be read.
void Contents(const char* what, const char* path) {
  std::string text;
  std::string reason;
  if (platform::ReadPlainFile(path, 1024, text, reason)) {
    std::printf("%s: \"", what);
    // Bytes outside printable ASCII come out in octal, so a newline shows as \12 and a zero byte
    // as \0 and the table stays one line per call.
    for (char c : text) std::printf(c >= ' ' && c <= '~' ? "%c" : "\\%o", static_cast<unsigned char>(c));
    std::printf("\"\n");
  } else {
    std::printf("%s: %s\n", what, reason.c_str());
  }
}

void Kind(const char* what, const char* path) {
  struct stat info {};
  if (stat(path, &info) != 0) {
    std::printf("%s: %s\n", what, ErrorName(errno));
    return;
  }
  // A folder's size depends on the file system, so it is printed as 0; a regular file's is the
  // same everywhere.
  std::printf("%s: %s of %lld bytes\n", what, S_ISDIR(info.st_mode) ? "folder" : S_ISREG(info.st_mode) ? "file" : "other",
              S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : 0LL);
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace platform {
// The browser build's counterpart of the file that main writes natively, under its path from the
// root.
const EmbeddedFile kEmbeddedFiles[] = {
    {"/fixture/font.txt", reinterpret_cast<const unsigned char*>(kFont), sizeof kFont - 1}};
// Has to match the number of entries above.
const size_t kEmbeddedFileCount = 1;
}  // namespace platform
#endif

// The order of the calls is part of the table: a.keys, d and held carry their state from one line
// to the next, so a call moved or added in between can change what later lines print.
int main() {
#ifndef __EMSCRIPTEN__
  // Its result is not looked at, since the open that follows fails if the folder is not there.
  mkdir("fixture", 0777);
  const int font = open("fixture/font.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (font < 0 || write(font, kFont, sizeof kFont - 1) != static_cast<ssize_t>(sizeof kFont - 1)) return 1;
  close(font);
#endif
  // Opening.
  Say("open a missing file", open("missing", O_RDONLY));
  // O_CREAT makes the last name of a path, not the folders before it.
  Say("open in a missing folder", open("missing/file", O_WRONLY | O_CREAT, 0666));
  Say("open inside a file", open("fixture/font.txt/file", O_RDONLY));
  Say("open a file as a folder", open("fixture/font.txt/", O_RDONLY));
  Say("open a folder to write", open("fixture", O_WRONLY));
  Say("create a file ending in a slash", open("new/", O_WRONLY | O_CREAT, 0666));
  Contents("the font", "fixture/font.txt");
  Contents("the font by a longer way", "./fixture/../fixture//font.txt");
  Contents("a folder read as a file", "fixture");
  Contents("a missing file read", "missing");

  // Writing where the recordings write: at places, over and past the end.
  const int fd = open("a.keys", O_WRONLY | O_CREAT | O_EXCL, 0666);
  // Prints 0 instead of the descriptor, whose number may differ between the two builds.
  Say("create a file", fd < 0 ? -1 : 0);
  Say("create it again, exclusively", open("a.keys", O_WRONLY | O_CREAT | O_EXCL, 0666));
  Say("write at 0", pwrite(fd, "hello", 5, 0));
  // Bytes 5 to 7 were never written and read back as zeros, so the next line shows hello\0\0\0!
  // with a size of 9.
  Say("write past the end", pwrite(fd, "!", 1, 8));
  Contents("with a hole", "a.keys");
  Say("cut to 3", ftruncate(fd, 3));
  Contents("cut", "a.keys");
  // pwrite and ftruncate leave the file's position alone, so it is still 0 here: abc replaces hel
  // instead of following it.
  Say("write where it stands", write(fd, "abc", 3));
  Contents("written", "a.keys");
  Say("cut to less than nothing", ftruncate(fd, -1));
  char byte = 0;
  Say("read a file open to write", read(fd, &byte, 1));
  // The mask leaves out the other flags, which a system may add to on its own.
  Say("the flags' access", fcntl(fd, F_GETFL) & O_ACCMODE);
  Say("close", close(fd));
  // No file is opened since the first close, so the number cannot have been taken again and fd
  // stays invalid for this line and the next.
  Say("close again", close(fd));
  Say("write to a closed file", write(fd, "x", 1));
  const int reader = open("a.keys", O_RDONLY | O_CLOEXEC);
  Say("write a file open to read", write(reader, "x", 1));
  Say("cut a file open to read", ftruncate(reader, 0));
  Say("close on exec", fcntl(reader, F_GETFD) & FD_CLOEXEC);
  Say("seek to the end", lseek(reader, 0, SEEK_END));
  // The position is 3 after the seek to the end; the target here is counted from the start, so it
  // would be negative.
  Say("seek before the start", lseek(reader, -10, SEEK_SET));
  Say("seek on standard output", lseek(STDOUT_FILENO, 0, SEEK_CUR));
  char back[8] = {};
  Say("seek to 1", lseek(reader, 1, SEEK_SET));
  // The file holds abc, so 2 bytes come back from position 1, and the zeros already in the buffer
  // end the string for printf.
  Say("read from 1", read(reader, back, sizeof back));
  std::printf("read: \"%s\"\n", back);
  const int appender = open("a.keys", O_WRONLY | O_APPEND);
  // O_APPEND puts the byte at the end although the file was just opened at position 0, which makes
  // abc+.
  Say("append", write(appender, "+", 1));
  close(appender);
  Contents("appended", "a.keys");
  Say("truncated on opening", close(open("a.keys", O_WRONLY | O_TRUNC)));
  Kind("emptied", "a.keys");
  const int folder = open("fixture", O_RDONLY);
  // Opening a folder to read is allowed, unlike opening it to write above, so the refusal has to
  // come from read itself.
  Say("read a folder", read(folder, &byte, 1));
  close(folder);

  // Folders, the kinds of things, access and links.
  Say("make a folder that is there", mkdir("fixture", 0777));
  // Must come before d is made, because the missing parent is what it tries.
  Say("make a folder in a missing one", mkdir("d/e", 0777));
  Say("make a folder", mkdir("d", 0777));
  Say("make a folder inside a file", mkdir("a.keys/x", 0777));
  Kind("a folder", "d");
  Kind("a file", "fixture/font.txt");
  Kind("a file as a folder", "a.keys/");
  // The way goes through d, which has to exist by now; the line after next but one takes the same
  // kind of path through a folder that does not.
  Kind("a file by a way through a folder", "d/../fixture/font.txt");
  Kind("a way through a missing folder", "missing/../a.keys");
  Kind("the working folder", ".");
  Say("access a file", access("a.keys", W_OK));
  Say("access a missing file", access("missing", W_OK));
  Say("access inside a file", access("a.keys/x", F_OK));
  char link[16];
  // A plain file is there but is no link, which has to give a different error from the missing
  // name on the next line.
  Say("read a file as a link", readlink("a.keys", link, sizeof link));
  Say("read a missing link", readlink("missing", link, sizeof link));
  char real[PATH_MAX];
  const char* resolved = realpath("d/../fixture/./font.txt", real);
  const std::string suffix = "/fixture/font.txt";
  // The folders above differ between the two builds, so the ending alone is compared; a path that
  // ends otherwise is printed whole, to show what went wrong.
  std::printf("real path: %s\n", resolved == nullptr ? ErrorName(errno)
                                 : std::string(resolved).ends_with(suffix) ? "ends in /fixture/font.txt"
                                                                            : resolved);
  Say("real path of a missing file", realpath("missing", real) == nullptr ? -1 : 0);

  // Removing, a file still open among them.
  Say("remove a folder as a file", unlink("d"));
  Say("remove a missing file", unlink("missing"));
  const int held = open("held", O_RDWR | O_CREAT, 0666);
  Say("write a file to remove", write(held, "kept", 4));
  // The name goes at once, but the contents last until the descriptor is closed, which the lines
  // down to close(held) rely on.
  Say("remove it while open", unlink("held"));
  Kind("removed", "held");
  char kept[8] = {};
  // Reads from 0 by pread, since the write left the position at 4. One byte of the buffer is held
  // back so that a zero always ends the string.
  Say("read it back", pread(held, kept, sizeof kept - 1, 0));
  std::printf("read back: \"%s\"\n", kept);
  close(held);
  // O_EXCL would refuse the name if the removed file still held it. The 0 printed is the result of
  // close.
  Say("a new file of its name", close(open("held", O_WRONLY | O_CREAT | O_EXCL, 0666)));
  Kind("the new file", "held");

  // The platform's own helpers over these calls.
  std::string error;
  Say("make the folders along a path", platform::MakeFolders("x/y/z", error) ? 0 : -1);
  Kind("made", "x/y/z");
  const bool made = platform::MakeFolders("a.keys/sub", error);
  // Prints the helper's own words, so both builds must give the same reason and not just both
  // fail.
  std::printf("make folders inside a file: %s\n", made ? "made" : error.c_str());
  platform::SessionWriter writer;
  // The steps run in this order and stop at the first that fails, so error holds the reason of
  // that one.
  if (!writer.Claim("sessions/s.keys", error) || !writer.Begin(error) || !writer.Add({40, 13}, error)) {
    std::printf("session file: %s\n", error.c_str());
  }
  Contents("session file", "sessions/s.keys");
  std::vector<platform::SessionKey> keys;
  std::printf("session read: %s\n",
              platform::ReadSessionFile("sessions/s.keys", keys, error) ? std::to_string(keys.size()).c_str()
                                                                         : error.c_str());
  std::printf("session read from a folder: %s\n",
              platform::ReadSessionFile("sessions", keys, error) ? "read" : error.c_str());

#ifdef __EMSCRIPTEN__
  // The page's calls: not the system's.
  const unsigned char bytes[] = {'a', 0, 'b'};
  std::printf("page write: %s\n", ErrorName(armsim_file_write("/page.bin", bytes, sizeof bytes)));
  std::printf("page size: %ld\n", armsim_file_size("/page.bin"));
  const unsigned char* got = armsim_file_bytes("/page.bin");
  std::printf("page bytes: %s\n", got != nullptr && std::memcmp(got, bytes, sizeof bytes) == 0 ? "equal" : "differ");
  std::printf("page write in a missing folder: %s\n", ErrorName(armsim_file_write("/missing/page.bin", bytes, 1)));
  std::printf("page write over a folder: %s\n", ErrorName(armsim_file_write("/d", bytes, 1)));
  // A failed size comes back as a negative errno, so its sign is turned before the name is looked
  // up; armsim_file_write gives the errno itself.
  std::printf("page size of a missing file: %s\n", ErrorName(static_cast<int>(-armsim_file_size("/missing"))));
  std::printf("page size of a folder: %s\n", ErrorName(static_cast<int>(-armsim_file_size("/d"))));
  std::printf("page bytes of a folder: %s\n", armsim_file_bytes("/d") == nullptr ? "none" : "some");
  // The page wrote /page.bin and the program asks for page.bin, which shows that both see the same
  // files, here 3 bytes.
  Kind("page file seen by the program", "page.bin");
#endif
  return 0;
}
