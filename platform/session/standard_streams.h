#pragma once
// The standard streams, made safe to rely on before a session opens a file.

namespace platform {

// A file opened later must never take the number of a closed standard
// stream: the headless keyboard would read it as keys, and warnings would
// land in frames.tsv or in a frame. A closed one is opened on /dev/null, so
// that reading it is the end of input and writing to it goes nowhere.
void KeepStandardStreamsOpen();

}  // namespace platform
