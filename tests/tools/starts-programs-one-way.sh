#!/usr/bin/env bash
# Fails where a test starts a program otherwise than as a Process
# (tests/support/processes.cpp), which ends it with its test: each call of
# fork, exec, posix_spawn, popen or system in the tests' C++ is named, what
# comments say aside.
#   tests/tools/starts-programs-one-way.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"
found="$(find tests -name '*.cpp' -o -name '*.h' | grep -vx 'tests/support/processes.cpp' | sort |
         xargs perl -ne 'my $code = $_; $code =~ s{//.*}{};
           print "$ARGV:$.: $_" if $code =~ /(^|[^A-Za-z0-9_.>])(v?fork|exec[lv][pe]*|posix_spawnp?|popen|system)\s*\(/;
           close ARGV if eof')"
if [ -n "$found" ]; then
  echo "started otherwise than as a Process (tests/support/processes.h):" >&2
  echo "$found" >&2
  exit 1
fi
echo "every program the tests start is a Process"
