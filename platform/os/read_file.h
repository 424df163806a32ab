#pragma once
// A plain file read whole, as outside input: whoever can write its folder
// chose it. Only a plain file is read, opening it never waits (a named pipe,
// a device), and a file larger than the caller allows is refused without
// being read whole.

#include <cstddef>
#include <string>

namespace platform {

// The bytes of the plain file at `path`, at most `most` of them. False, with
// the reason in `reason` ("No such file or directory", "not a plain file",
// "larger than 65536 bytes", "cannot be read: ..."), where it cannot be had;
// `text` is then empty. The text takes the memory of what the file holds,
// not of the most allowed.
bool ReadPlainFile(const std::string& path, size_t most, std::string& text, std::string& reason);

// A number of bytes as the messages say it: "64 MiB", "65536 bytes".
std::string BytesInWords(size_t bytes);

}  // namespace platform
