/* Small helpers that the optimised builds inline into their callers. */
static inline int clamp(int v, int lo, int hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

static inline int scale(int v, int k) {
  int r = v * k;
  return clamp(r, -1000, 1000);
}
