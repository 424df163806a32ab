#include "platform/record/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

OutputFile OpenOutput(const std::string& path, std::string& error) {
  OutputFile file;
  file.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  file.created = file.fd >= 0;
  if (file.fd < 0 && errno == EEXIST) file.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file.fd < 0) error = std::strerror(errno);
  return file;
}

void DiscardOutput(const std::string& path, OutputFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (file.created) unlink(path.c_str());
  file.created = false;
}

}  // namespace platform
