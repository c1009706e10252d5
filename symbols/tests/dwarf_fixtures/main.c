/*
 * Defines table and main; walk calls static mix, which calls scale and through it clamp, giving
 * call chains for the optimiser.
 */
#include "util.h"

int table[16];
extern int accumulate(int n);

static int mix(int a, int b) {
  int s = scale(a, 3) + scale(b, 5);
  return s ^ (a << 1);
}

int walk(int n) {
  int total = 0;
  for (int i = 0; i < n; ++i) {
    table[i & 15] = mix(i, total);
    total += table[i & 15];
  }
  return total;
}

int main(void) {
  int r = walk(12);
  r += accumulate(r & 7);
  return r & 0xff;
}
