#include "platform/os/files_web.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <wasi/api.h>

// A line of standard output (fd 1) or standard error (fd 2) to the page, as
// the page's print and printErr take it.
EM_JS(void, ArmsimPrintLine, (int fd, const char* text, size_t length), {
  (fd === 1 ? out : err)(UTF8ToString(text, length));
});

namespace platform {
namespace {

// At most this many descriptors open at once, as a process's limit (EMFILE
// beyond), and this many files and folders (ENOSPC beyond): the program
// holds a few of each.
constexpr int kMostOpen = 32;
constexpr int kMostNodes = 256;

// A file or a folder, at its path in normal form ("/", "/a/b": no ".",
// "..", empty or trailing part); a file removed while still open has none,
// and a place with none that nothing holds is free. Its place tells it
// apart, as stat's st_ino does.
struct Node {
  std::string path;
  bool folder = false;
  std::string bytes;
};

// An open file as open made it, shared by the descriptors that dup made of
// it: its flags and where it stands. A standard stream has no node.
struct Description {
  int node = -1;
  int flags = 0;
  uint64_t at = 0;
  int stream = -1;  // 0, 1 or 2 for a standard stream
  int holders = 0;  // the descriptors open on it; 0: the place is free
};

struct Files {
  Node nodes[kMostNodes];
  Description descriptions[kMostOpen];
  // By descriptor, its description; -1 where it is free.
  int open[kMostOpen];
  // The standard streams' text since their last newline.
  std::string unfinished[3];
};

bool Held(const Files& files, int node) {
  for (const Description& described : files.descriptions) {
    if (described.holders > 0 && described.node == node) return true;
  }
  return false;
}

// A new node at `path`, or -1 where there is no room.
int AddNode(Files& files, const std::string& path, bool folder) {
  for (int node = 0; node < kMostNodes; ++node) {
    Node& place = files.nodes[node];
    if (!place.path.empty() || Held(files, node)) continue;
    place.path = path;
    place.folder = folder;
    place.bytes.clear();
    return node;
  }
  return -1;
}

// Never destroyed: a call made while the program ends still finds it.
Files& TheFiles() {
  static Files* const files = [] {
    auto* made = new Files;
    AddNode(*made, "/", true);
    std::fill(std::begin(made->open), std::end(made->open), -1);
    for (int fd = 0; fd <= 2; ++fd) {
      made->descriptions[fd] = {-1, fd == 0 ? O_RDONLY : O_WRONLY, 0, fd, 1};
      made->open[fd] = fd;
    }
    for (size_t i = 0; i < kEmbeddedFileCount; ++i) {
      const std::string path = kEmbeddedFiles[i].path;
      for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        bool there = false;
        for (const Node& node : made->nodes) there = there || node.path == folder;
        if (!there) AddNode(*made, folder, true);
      }
      const int file = AddNode(*made, path, false);
      made->nodes[file].bytes.assign(reinterpret_cast<const char*>(kEmbeddedFiles[i].bytes), kEmbeddedFiles[i].size);
    }
    return made;
  }();
  return *files;
}

int Find(const std::string& path) {
  const Files& files = TheFiles();
  for (int node = 0; node < kMostNodes; ++node) {
    if (files.nodes[node].path == path) return node;
  }
  return -1;
}

Node& NodeAt(int node) { return TheFiles().nodes[node]; }

// A path resolved: its normal form, and whether it was written with a
// trailing slash (it must then be a folder). error: ENOENT or ENOTDIR where
// a folder along the path is missing or a file, as the system says.
struct Resolved {
  std::string path;
  bool folderOnly = false;
  int error = 0;
};

Resolved Resolve(const std::string& base, const char* text) {
  Resolved resolved;
  if (text == nullptr || *text == '\0') {
    resolved.error = ENOENT;
    return resolved;
  }
  const size_t length = std::strlen(text);
  if (length >= PATH_MAX) {
    resolved.error = ENAMETOOLONG;
    return resolved;
  }
  std::string path = text[0] == '/' || base == "/" ? "" : base;
  bool pending = false;  // a part has been added that the next part must find a folder
  const char* at = text;
  while (*at != '\0') {
    while (*at == '/') ++at;
    const char* end = at;
    while (*end != '\0' && *end != '/') ++end;
    if (end == at) break;
    const std::string part(at, end);
    at = end;
    if (pending) {
      const int folder = Find(path);
      if (folder < 0) resolved.error = ENOENT;
      else if (!NodeAt(folder).folder) resolved.error = ENOTDIR;
      if (resolved.error != 0) return resolved;
    }
    if (part == ".") continue;
    if (part == "..") {
      path.erase(path.empty() ? 0 : path.find_last_of('/'));
      pending = false;
      continue;
    }
    path += "/" + part;
    pending = true;
  }
  resolved.folderOnly = text[length - 1] == '/';
  resolved.path = path.empty() ? "/" : path;
  return resolved;
}

// The description open at `fd`, or nullptr.
Description* Described(long fd) {
  Files& files = TheFiles();
  if (fd < 0 || fd >= kMostOpen || files.open[fd] < 0) return nullptr;
  return &files.descriptions[files.open[fd]];
}

// The folder that a path is taken from: the working folder ("/") for
// AT_FDCWD, else the folder open at `fd`. 0, else the errno value.
int BaseFolder(long fd, std::string& base) {
  base = "/";
  if (fd == AT_FDCWD) return 0;
  const Description* described = Described(fd);
  if (described == nullptr) return EBADF;
  if (described->node < 0 || !NodeAt(described->node).folder) return ENOTDIR;
  base = NodeAt(described->node).path;
  return 0;
}

// The node at a resolved path, or the errno value of its absence.
int Existing(const Resolved& resolved, int& node) {
  if (resolved.error != 0) return resolved.error;
  node = Find(resolved.path);
  if (node < 0) return ENOENT;
  if (resolved.folderOnly && !NodeAt(node).folder) return ENOTDIR;
  return 0;
}

// The lowest free descriptor, given to a new description; -EMFILE where
// there is none.
int Give(Description description) {
  Files& files = TheFiles();
  const auto fd = std::find(std::begin(files.open), std::end(files.open), -1);
  if (fd == std::end(files.open)) return -EMFILE;
  // Every description is held by a descriptor: a free descriptor leaves one free.
  int place = 0;
  while (files.descriptions[place].holders > 0) ++place;
  description.holders = 1;
  files.descriptions[place] = description;
  *fd = place;
  return static_cast<int>(fd - std::begin(files.open));
}

// open: a descriptor, else the errno value negated.
long Open(const std::string& base, const char* text, int flags) {
  const Resolved resolved = Resolve(base, text);
  if (resolved.error != 0) return -resolved.error;
  const int access = flags & O_ACCMODE;
  int node = Find(resolved.path);
  if (node >= 0) {
    Node& there = NodeAt(node);
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) return -EEXIST;
    if (there.folder && access != O_RDONLY) return -EISDIR;
    if (!there.folder && (resolved.folderOnly || (flags & O_DIRECTORY) != 0)) return -ENOTDIR;
    if ((flags & O_TRUNC) != 0 && access != O_RDONLY) there.bytes.clear();
  } else {
    if ((flags & O_CREAT) == 0) return -ENOENT;
    if (resolved.folderOnly) return -EISDIR;
    node = AddNode(TheFiles(), resolved.path, false);
    if (node < 0) return -ENOSPC;
  }
  return Give({node, flags & ~(O_CREAT | O_EXCL | O_TRUNC), 0, -1, 0});
}

// Closes the descriptor; its description goes with the last of them.
void Close(long fd) {
  Files& files = TheFiles();
  Description& described = *Described(fd);
  if (--described.holders == 0 && described.node >= 0 && NodeAt(described.node).path.empty()) {
    // A removed file's bytes go once nothing holds it.
    std::string().swap(NodeAt(described.node).bytes);
  }
  files.open[fd] = -1;
}

void FillStat(int node, int stream, struct stat* info) {
  std::memset(info, 0, sizeof *info);
  info->st_nlink = 1;
  info->st_blksize = 4096;
  if (node < 0) {
    info->st_mode = S_IFCHR | 0620;
    info->st_ino = static_cast<ino_t>(stream) + 1000000;
    return;
  }
  const Node& there = NodeAt(node);
  info->st_mode = there.folder ? S_IFDIR | 0777 : S_IFREG | 0666;
  info->st_ino = static_cast<ino_t>(node) + 1;
  info->st_size = static_cast<off_t>(there.bytes.size());
  info->st_blocks = static_cast<blkcnt_t>((there.bytes.size() + 511) / 512);
}

long StatAt(const std::string& base, const char* text, struct stat* info) {
  int node = -1;
  if (const int error = Existing(Resolve(base, text), node); error != 0) return -error;
  FillStat(node, -1, info);
  return 0;
}

// The bytes in `iovs`, written into the file at `at`, the file growing as
// they go. A standard stream takes them a line at a time.
__wasi_errno_t WriteAt(const Description& described, uint64_t at, const __wasi_ciovec_t* iovs, size_t count,
                       size_t* written) {
  *written = 0;
  if ((described.flags & O_ACCMODE) == O_RDONLY) return __WASI_ERRNO_BADF;
  for (size_t i = 0; i < count; ++i) {
    const auto* bytes = reinterpret_cast<const char*>(iovs[i].buf);
    const size_t length = iovs[i].buf_len;
    if (described.node < 0) {
      std::string& line = TheFiles().unfinished[described.stream];
      line.append(bytes, length);
      for (size_t newline = line.find('\n'); newline != std::string::npos; newline = line.find('\n')) {
        ArmsimPrintLine(described.stream, line.data(), newline);
        line.erase(0, newline + 1);
      }
    } else {
      std::string& file = NodeAt(described.node).bytes;
      if (at + length > file.max_size()) return __WASI_ERRNO_FBIG;
      if (at + length > file.size()) file.resize(at + length);
      std::memcpy(file.data() + at, bytes, length);
      at += length;
    }
    *written += length;
  }
  return __WASI_ERRNO_SUCCESS;
}

// A path of the page's or of a call that takes no folder: from "/".
Resolved FromRoot(long path) { return Resolve("/", reinterpret_cast<const char*>(path)); }

// A path of a call that takes a folder's descriptor as well.
int ResolveAt(long dirfd, long path, Resolved& resolved) {
  const auto* text = reinterpret_cast<const char*>(path);
  std::string base;
  if (const int error = text != nullptr && text[0] == '/' ? 0 : BaseFolder(dirfd, base); error != 0) return error;
  resolved = Resolve(base.empty() ? "/" : base, text);
  return 0;
}

}  // namespace
}  // namespace platform

using platform::Described;
using platform::Description;

extern "C" {

// The system calls that the C library makes for the calls on files, in the
// forms it makes them: a result or the errno value negated.

long __syscall_open(long path, long flags, ...) {
  return platform::Open("/", reinterpret_cast<const char*>(path), static_cast<int>(flags));
}

long __syscall_stat64(long path, long info) {
  return platform::StatAt("/", reinterpret_cast<const char*>(path), reinterpret_cast<struct stat*>(info));
}

// No links: lstat is stat.
long __syscall_lstat64(long path, long info) { return __syscall_stat64(path, info); }

long __syscall_fstat64(long fd, long info) {
  const Description* described = Described(fd);
  if (described == nullptr) return -EBADF;
  platform::FillStat(described->node, described->stream, reinterpret_cast<struct stat*>(info));
  return 0;
}

long __syscall_fstatat64(long dirfd, long path, long info, long flags) {
  const auto* text = reinterpret_cast<const char*>(path);
  if ((flags & AT_EMPTY_PATH) != 0 && text != nullptr && *text == '\0') return __syscall_fstat64(dirfd, info);
  platform::Resolved resolved;
  int node = -1;
  int error = platform::ResolveAt(dirfd, path, resolved);
  if (error == 0) error = platform::Existing(resolved, node);
  if (error != 0) return -error;
  platform::FillStat(node, -1, reinterpret_cast<struct stat*>(info));
  return 0;
}

// Everything here may be read and written: only what is missing is refused.
long __syscall_faccessat(long dirfd, long path, long, long) {
  platform::Resolved resolved;
  int node = -1;
  int error = platform::ResolveAt(dirfd, path, resolved);
  if (error == 0) error = platform::Existing(resolved, node);
  return -error;
}

long __syscall_mkdir(long path, long) {
  const platform::Resolved resolved = platform::FromRoot(path);
  if (resolved.error != 0) return -resolved.error;
  if (platform::Find(resolved.path) >= 0) return -EEXIST;
  return platform::AddNode(platform::TheFiles(), resolved.path, true) < 0 ? -ENOSPC : 0;
}

long __syscall_unlink(long path) {
  int node = -1;
  if (const int error = platform::Existing(platform::FromRoot(path), node); error != 0) return -error;
  if (platform::NodeAt(node).folder) return -EISDIR;
  // Still open, it is still there for the descriptors that hold it.
  platform::NodeAt(node).path.clear();
  if (!platform::Held(platform::TheFiles(), node)) std::string().swap(platform::NodeAt(node).bytes);
  return 0;
}

// No links: whatever is there is no link.
long __syscall_readlink(long path, long, long) {
  int node = -1;
  const int error = platform::Existing(platform::FromRoot(path), node);
  return error != 0 ? -error : -EINVAL;
}

long __syscall_getcwd(long buffer, long size) {
  if (size < 2) return -ERANGE;
  std::memcpy(reinterpret_cast<char*>(buffer), "/", 2);
  return 2;
}

long __syscall_ftruncate64(long fd, long low, long high) {
  const Description* described = Described(fd);
  if (described == nullptr) return -EBADF;
  const auto length = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                           static_cast<uint32_t>(low));
  if (length < 0 || described->node < 0 || platform::NodeAt(described->node).folder ||
      (described->flags & O_ACCMODE) == O_RDONLY) {
    return -EINVAL;
  }
  std::string& bytes = platform::NodeAt(described->node).bytes;
  if (static_cast<uint64_t>(length) > bytes.max_size()) return -EFBIG;
  bytes.resize(static_cast<size_t>(length));
  return 0;
}

long __syscall_fcntl64(long fd, long cmd, ...) {
  Description* described = Described(fd);
  if (described == nullptr) return -EBADF;
  va_list rest;
  va_start(rest, cmd);
  const int argument = cmd == F_SETFD || cmd == F_SETFL ? va_arg(rest, int) : 0;
  va_end(rest);
  switch (cmd) {
    case F_GETFD:
      return (described->flags & O_CLOEXEC) != 0 ? FD_CLOEXEC : 0;
    case F_SETFD:
      described->flags = (described->flags & ~O_CLOEXEC) | ((argument & FD_CLOEXEC) != 0 ? O_CLOEXEC : 0);
      return 0;
    case F_GETFL:
      return described->flags & ~O_CLOEXEC;
    case F_SETFL:
      described->flags = (described->flags & ~(O_APPEND | O_NONBLOCK)) | (argument & (O_APPEND | O_NONBLOCK));
      return 0;
    default:
      return -EINVAL;
  }
}

long __syscall_dup3(long fd, long into, long flags) {
  if (Described(fd) == nullptr || into < 0 || into >= platform::kMostOpen) return -EBADF;
  if (fd == into || (flags & ~O_CLOEXEC) != 0) return -EINVAL;
  int* open = platform::TheFiles().open;
  if (Described(into) != nullptr) platform::Close(into);
  open[into] = open[fd];
  ++Described(into)->holders;
  return into;
}

// Every file here is ready at once.
long __syscall_poll(long fds, long count, long) {
  auto* asked = reinterpret_cast<pollfd*>(fds);
  long ready = 0;
  for (long i = 0; i < count; ++i) {
    asked[i].revents = 0;
    if (asked[i].fd < 0) continue;
    asked[i].revents = Described(asked[i].fd) != nullptr ? asked[i].events & (POLLIN | POLLOUT) : POLLNVAL;
    if (asked[i].revents != 0) ++ready;
  }
  return ready;
}

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
  if (Described(fd) == nullptr) return __WASI_ERRNO_BADF;
  platform::Close(fd);
  return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_pread(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t count, __wasi_filesize_t at,
                               __wasi_size_t* read) {
  *read = 0;
  const Description* described = Described(fd);
  if (described == nullptr || (described->flags & O_ACCMODE) == O_WRONLY) return __WASI_ERRNO_BADF;
  if (described->node < 0) return __WASI_ERRNO_SPIPE;
  const platform::Node& node = platform::NodeAt(described->node);
  if (node.folder) return __WASI_ERRNO_ISDIR;
  for (size_t i = 0; i < count && at < node.bytes.size(); ++i) {
    const size_t length = std::min<uint64_t>(iovs[i].buf_len, node.bytes.size() - at);
    std::memcpy(iovs[i].buf, node.bytes.data() + at, length);
    at += length;
    *read += length;
  }
  return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t count, __wasi_size_t* read) {
  *read = 0;
  Description* described = Described(fd);
  if (described == nullptr || (described->flags & O_ACCMODE) == O_WRONLY) return __WASI_ERRNO_BADF;
  // Standard input is empty.
  if (described->node < 0) return __WASI_ERRNO_SUCCESS;
  const __wasi_errno_t error = __wasi_fd_pread(fd, iovs, count, described->at, read);
  described->at += *read;
  return error;
}

__wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t count, __wasi_size_t* written) {
  Description* described = Described(fd);
  if (described == nullptr) return __WASI_ERRNO_BADF;
  if (described->node >= 0 && (described->flags & O_APPEND) != 0) {
    described->at = platform::NodeAt(described->node).bytes.size();
  }
  size_t done = 0;
  const __wasi_errno_t error = platform::WriteAt(*described, described->at, iovs, count, &done);
  if (described->node >= 0) described->at += done;
  *written = done;
  return error;
}

__wasi_errno_t __wasi_fd_pwrite(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t count, __wasi_filesize_t at,
                                __wasi_size_t* written) {
  *written = 0;
  const Description* described = Described(fd);
  if (described == nullptr) return __WASI_ERRNO_BADF;
  if (described->node < 0) return __WASI_ERRNO_SPIPE;
  size_t done = 0;
  const __wasi_errno_t error = platform::WriteAt(*described, at, iovs, count, &done);
  *written = done;
  return error;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* position) {
  Description* described = Described(fd);
  if (described == nullptr) return __WASI_ERRNO_BADF;
  if (described->node < 0) return __WASI_ERRNO_SPIPE;
  int64_t from = 0;
  if (whence == __WASI_WHENCE_CUR) {
    from = static_cast<int64_t>(described->at);
  } else if (whence == __WASI_WHENCE_END) {
    from = static_cast<int64_t>(platform::NodeAt(described->node).bytes.size());
  } else if (whence != __WASI_WHENCE_SET) {
    return __WASI_ERRNO_INVAL;
  }
  if (offset < -from) return __WASI_ERRNO_INVAL;
  described->at = static_cast<uint64_t>(from + offset);
  *position = described->at;
  return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_fdstat_get(__wasi_fd_t fd, __wasi_fdstat_t* stat) {
  const Description* described = Described(fd);
  if (described == nullptr) return __WASI_ERRNO_BADF;
  std::memset(stat, 0, sizeof *stat);
  stat->fs_rights_base = ~__wasi_rights_t{0};
  stat->fs_rights_inheriting = ~__wasi_rights_t{0};
  if (described->node < 0) {
    // A terminal, as the page's streams were: no seeking.
    stat->fs_filetype = __WASI_FILETYPE_CHARACTER_DEVICE;
    stat->fs_rights_base &= ~(__WASI_RIGHTS_FD_SEEK | __WASI_RIGHTS_FD_TELL);
  } else {
    stat->fs_filetype =
        platform::NodeAt(described->node).folder ? __WASI_FILETYPE_DIRECTORY : __WASI_FILETYPE_REGULAR_FILE;
  }
  if ((described->flags & O_APPEND) != 0) stat->fs_flags = __WASI_FDFLAGS_APPEND;
  return __WASI_ERRNO_SUCCESS;
}

// The page's calls.

EMSCRIPTEN_KEEPALIVE int armsim_file_write(const char* path, const unsigned char* bytes, size_t length) {
  const long fd = platform::Open("/", path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return static_cast<int>(-fd);
  const __wasi_ciovec_t piece = {bytes, length};
  size_t written = 0;
  const __wasi_errno_t error = platform::WriteAt(*Described(fd), 0, &piece, 1, &written);
  platform::Close(fd);
  return error;
}

EMSCRIPTEN_KEEPALIVE long armsim_file_size(const char* path) {
  int node = -1;
  if (const int error = platform::Existing(platform::Resolve("/", path), node); error != 0) return -error;
  if (platform::NodeAt(node).folder) return -EISDIR;
  return static_cast<long>(platform::NodeAt(node).bytes.size());
}

EMSCRIPTEN_KEEPALIVE const unsigned char* armsim_file_bytes(const char* path) {
  int node = -1;
  if (platform::Existing(platform::Resolve("/", path), node) != 0 || platform::NodeAt(node).folder) return nullptr;
  return reinterpret_cast<const unsigned char*>(platform::NodeAt(node).bytes.data());
}

}  // extern "C"
