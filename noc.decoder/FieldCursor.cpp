#include "noc.decoder/FieldCursor.h"

namespace NOC {
namespace {

constexpr unsigned kDataBits = 63;

std::uint64_t lowBits(std::uint64_t value, unsigned count) {
  return count >= 64 ? value : value & ((std::uint64_t(1) << count) - 1);
}

}  // namespace

std::uint64_t getFieldValue(FieldCursor& cursor, unsigned width) {
  if (width > 64) width = 64;
  // A field after one that ended at bit 0 starts at bit 62 of the next cell.
  if (width > 0 && cursor.bitsRead == kDataBits && cursor.cell < cursor.cells.size()) {
    ++cursor.cell;
    cursor.bitsRead = 0;
  }
  if (cursor.cell >= cursor.cells.size()) {
    if (cursor.overrun == FieldCursor::None) cursor.overrun = FieldCursor::PastEnd;
    return 0;
  }
  const std::uint64_t cell = cursor.cells[cursor.cell];
  const unsigned end = cursor.bitsRead + width;
  if (end <= kDataBits) {
    cursor.bitsRead = end;
    return lowBits(cell >> (kDataBits - end), width);
  }
  // Split over two cells: 63 - bitsRead high-order bits here (at least one), the rest from the next cell.
  const std::uint64_t high = lowBits(cell, kDataBits - cursor.bitsRead);
  const unsigned rest = end - kDataBits;  // 1 to 63
  ++cursor.cell;
  if (cursor.cell >= cursor.cells.size()) {
    cursor.bitsRead = 0;
    if (cursor.overrun == FieldCursor::None) cursor.overrun = FieldCursor::SplitPastEnd;
    return 0;
  }
  const std::uint64_t low = lowBits(cursor.cells[cursor.cell] >> (kDataBits - rest), rest);
  cursor.bitsRead = rest;
  return (high << rest) | low;
}

}  // namespace NOC
