#!/usr/bin/env bash
# bench/many-functions.sh - writes a C file of N small functions to standard output.
#
# The input for the front end's memory and speed runs: one translation unit that is
# large but simple, so that clang's parse is cheap per byte and what the front end
# keeps per construct shows. Each function is one line that reads through a pointer
# parameter and returns: about 38 bytes each, 38 MB for N = 1000000.
#
# Usage: bench/many-functions.sh N > FILE.c
set -euo pipefail
n="${1:?usage: bench/many-functions.sh N}"
awk -v n="$n" 'BEGIN {
  for (i = 0; i < n; i++) printf "int f%d(int *p) { return *p + %d; }\n", i, i
}'
