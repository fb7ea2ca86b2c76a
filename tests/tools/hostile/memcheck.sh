#!/usr/bin/env bash
# memcheck.sh - run vantor under valgrind's memcheck over a set of documents.
#
# Usage: memcheck.sh <valgrind> <vantor> <expected-exit-status> <document>...
# Each document is analysed twice (text report and digraph). Memcheck's own findings
# (invalid reads or writes, uses of uninitialised values, definite or possible leaks) end
# the program with status 99, kept apart from vantor's status 1 for a rejected document.
set -u
valgrind=$1 vantor=$2 expected=$3
shift 3
failed=0
for document in "$@"; do
  for options in "-a" "-a -g"; do
    log=$(mktemp)
    # shellcheck disable=SC2086
    "$valgrind" --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,possible \
      --log-file="$log" "$vantor" $options "$document" >/dev/null 2>&1
    status=$?
    if [ "$status" -ne "$expected" ]; then
      echo "FAIL: vantor $options $document: exit status $status, expected $expected"
      cat "$log"
      failed=1
    fi
    rm -f "$log"
  done
done
exit "$failed"
