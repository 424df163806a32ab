/*
 * Takes a test's repeat count from an environment variable; text such as "12x", "-3" or an
 * out-of-range number gives 0.
 */
#include "tests/support/soak.h"

#include <cerrno>
#include <cstdlib>

int64_t SoakCount(const char* name, int64_t usual) {
  const char* value = std::getenv(name);
  if (value == nullptr) return usual;
  char* end = nullptr;
  errno = 0;
  const long long count = std::strtoll(value, &end, 10);
  if (errno != 0 || end == value || *end != '\0' || count <= 0) return 0;
  return count;
}
