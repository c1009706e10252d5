/* The program the sample trace was taken from: a call chain (main -> sum_of_squares -> square), a loop, a
   recursion (factorial) and a function that never runs (never_called). Freestanding: _start calls main and ends
   the process with the exit system call (AArch64 for the ETMv4 sample, RISC-V for the Nexus sample). */
static volatile int sink;

int never_called(int x) { return x * 3 + 1; }

int square(int x) { return x * x; }

int sum_of_squares(int n) {
  int sum = 0;
  for (int i = 1; i <= n; ++i) sum += square(i);
  return sum;
}

int factorial(int n) { return n <= 1 ? 1 : n * factorial(n - 1); }

int main(void) { return sum_of_squares(5) + factorial(4); }

void _start(void) {
  sink = main();
#if defined(__riscv)
  register long a0 __asm__("a0") = 0;
  register long a7 __asm__("a7") = 93;
  __asm__ volatile("ecall" : : "r"(a0), "r"(a7));
#else
  register long x0 __asm__("x0") = 0;
  register long x8 __asm__("x8") = 93;
  __asm__ volatile("svc #0" : : "r"(x0), "r"(x8));
#endif
  for (;;) {
  }
}
