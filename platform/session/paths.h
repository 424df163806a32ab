#pragma once
// The files that a session writes and reads, checked before it begins, all
// in an order in which they can all hold: a screenshot inside the record
// folder is not refused because that folder is still to be made, since the
// folders missing along any path are made (for a record folder, a GIF, a
// session file and a screenshot alike).

#include <string>

#include "platform/session/settings.h"

namespace platform {

// Settings whose paths cannot all hold: the same file named twice (through
// a link too), a path inside a file that another setting names, a
// screenshot named like the record folder's log or frames, a screenshot
// whose extension names another format than the PNG it is. False, with a
// one-line message that names the settings: a bad setting.
bool PathsAgree(const Settings& settings, std::string& error);

// Whether every path that the session writes can be written (a folder
// where a file is named, a file where a folder is, a folder that cannot be
// written); false, with a one-line message naming the path and the reason.
bool PathsWritable(const Settings& settings, std::string& error);

}  // namespace platform
