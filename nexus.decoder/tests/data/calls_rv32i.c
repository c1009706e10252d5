/* A freestanding rv32i program (no compressed instructions) whose jumps cover every kind the link registers give:
   calls (jal/jalr writing ra), 4-byte returns (jalr zero, 0(ra)), jumps inside a function (jal zero), a tail call
   through jr t1 and a call through a function pointer. Built at -O0 so that loops end in a plain `j`. */
static volatile int sink;

int leaf(int x) { return x + 1; }

int looper(int n) {
  int s = 0;
  for (int i = 0; i < n; ++i) s = leaf(s);
  return s;
}

int sum(int n) { return n <= 0 ? 0 : n + sum(n - 1); }

int target(int x) { return leaf(x) + x; }

/* tail(x): jumps to target through t1; target returns straight to tail's caller. */
int tail(int x);
__asm__(".text\n"
        ".globl tail\n"
        ".type tail, @function\n"
        "tail:\n"
        "  lui t1, %hi(target)\n"
        "  addi t1, t1, %lo(target)\n"
        "  jr t1\n"
        ".size tail, . - tail\n");

int (*volatile indirect)(int) = leaf;

void _start(void) {
  int total = looper(3);
  total += sum(4);
  total += tail(5);
  total += indirect(6);
  sink = total;
  register long a0 __asm__("a0") = 0;
  register long a7 __asm__("a7") = 93;
  __asm__ volatile("ecall" : : "r"(a0), "r"(a7));
  for (;;) {
  }
}
