#pragma once
// How much the long random tests do: a count from the environment, so that
// `./build.sh soak` can run them far longer than the test suite does.

#include <cstdint>

// The whole number in environment variable `name`, or `usual` where it is
// unset; 0 where it is set to anything but a positive whole number.
int64_t SoakCount(const char* name, int64_t usual);
