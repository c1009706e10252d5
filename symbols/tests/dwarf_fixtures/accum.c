/*
 * Second fixture unit: accumulate's loop calls clamp and reads main.c's table.
 */
#include "util.h"

extern int table[16];

int accumulate(int n) {
  int sum = 0;
  while (n-- > 0) {
    sum += clamp(table[n & 15], 0, 50);
  }
  return sum;
}

void _start_stub(void) {
  accumulate(3);
}
