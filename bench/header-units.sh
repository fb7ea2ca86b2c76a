#!/usr/bin/env bash
# bench/header-units.sh - writes a program whose units all include one header.
#
# usage: bench/header-units.sh DIR FUNCTIONS UNITS
#
# DIR/h.h holds a struct, a prototype, a global's declaration and FUNCTIONS
# `static inline` functions that each store a pointer; DIR/u1.c .. DIR/uUNITS.c each
# include it, define two objects of their own and call three of the functions (u1.c
# also defines the global and main). What `vantor -w --expanded` makes of the program
# should grow with UNITS by each unit's own code only.
set -euo pipefail
[ $# -eq 3 ] || { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
dir=$1 functions=$2 units=$3
mkdir -p "$dir"
{
  echo '#ifndef H_H'
  echo '#define H_H'
  echo 'struct box { int *item; struct box *next; };'
  echo 'int *take(struct box *b);'
  echo 'extern int *slot;'
  for ((f = 0; f < functions; f++)); do
    echo "static inline void keep$f(struct box *b, int *p) { int *t = p; b->item = t; slot = t; }"
  done
  echo '#endif'
} > "$dir/h.h"
for ((u = 1; u <= units; u++)); do
  {
    echo '#include "h.h"'
    echo "int x$u; struct box b$u;"
    echo "void f$u(void) {"
    for ((c = 0; c < 3; c++)); do echo "  keep$(((u + c) % functions))(&b$u, &x$u);"; done
    echo '}'
    [ "$u" -ne 1 ] || echo 'int *slot; int main(void) { return 0; }'
  } > "$dir/u$u.c"
done
