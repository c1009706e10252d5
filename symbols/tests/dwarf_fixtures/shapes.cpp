// Types shared by two units land in .debug_types with -fdebug-types-section.
struct Point {
  int x;
  int y;
};

namespace geo {
int area(const Point& a, const Point& b) {
  int w = b.x - a.x;
  int h = b.y - a.y;
  return w * h;
}
}  // namespace geo

static int twice(int v) { return v * 2; }

int main() {
  Point a{1, 2};
  Point b{4, 8};
  return twice(geo::area(a, b));
}
