// The colour text screen of 25 rows of 80 cells, kept in "$.SCR" between the programs of a batch.
#include "platform/textscreen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/filemoments.h"

static constexpr int TabWidth = 8;

static int CellIndex(int row, int column) { return (row * ScreenColumns + column) * 2; }

static bool OnScreen(int row, int column) {
  return row >= 0 && row < ScreenRows && column >= 0 && column < ScreenColumns;
}

static void BlankCells(unsigned char* cells, int count) {
  for (int cell = 0; cell < count; ++cell) {
    cells[cell * 2] = ' ';
    cells[cell * 2 + 1] = ScreenAttribute;
  }
}

CTextScreen::CTextScreen() { BlankCells(cells, ScreenRows * ScreenColumns); }

// A file that is not exactly one screen (unreadable, shorter or longer) is
// not taken for one: the screen becomes blank and false tells so. A missing
// file is simply a blank screen. The cursor is left where it was.
bool CTextScreen::Load(const std::string& path) {
  BlankCells(cells, ScreenRows * ScreenColumns);
  WriteHeldBytes();
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return errno == ENOENT;
  unsigned char buffer[ScreenBytes + 1];
  size_t count = fread(buffer, 1, sizeof buffer, file);
  bool whole = ferror(file) == 0 && count == ScreenBytes;
  fclose(file);
  if (whole) memcpy(cells, buffer, ScreenBytes);
  return whole;
}

bool CTextScreen::Save(const std::string& path) const {
  WriteHeldBytes();
  NoteFileChange();
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = fwrite(cells, 1, ScreenBytes, file) == ScreenBytes;
  return fclose(file) == 0 && written;
}

// Cells outside the screen read as blanks and ignore writes.
char CTextScreen::GetChar(int row, int column) const {
  return OnScreen(row, column) ? static_cast<char>(cells[CellIndex(row, column)]) : ' ';
}

void CTextScreen::SetChar(int row, int column, char ch) {
  if (OnScreen(row, column)) cells[CellIndex(row, column)] = static_cast<unsigned char>(ch);
}

unsigned char CTextScreen::GetAttribute(int row, int column) const {
  return OnScreen(row, column) ? cells[CellIndex(row, column) + 1] : ScreenAttribute;
}

// Moves the cursor to the start of the next row, scrolling the screen up
// by one row when it is on the bottom row.
static void NewRow(unsigned char* cells, int& row, int& column) {
  column = 0;
  if (row < ScreenRows - 1) {
    ++row;
    return;
  }
  memmove(cells, cells + ScreenColumns * 2, (ScreenRows - 1) * ScreenColumns * 2);
  BlankCells(cells + CellIndex(ScreenRows - 1, 0), ScreenColumns);
}

// A line feed also returns the carriage, as output from Linux programs
// ends its lines with a line feed alone. Tab writes blanks up to the next
// column that is a multiple of 8. Other control characters (bell, escape
// and the like) leave no mark; every byte from 32 up, those above 127
// included, is stored as it is, wrapping to the next row after column 79.
void CTextScreen::Put(char ch) {
  unsigned char byte = static_cast<unsigned char>(ch);
  if (!OnScreen(cursorRow, cursorColumn)) {
    cursorRow = cursorRow < 0 ? 0 : (cursorRow >= ScreenRows ? ScreenRows - 1 : cursorRow);
    cursorColumn = cursorColumn < 0 ? 0 : (cursorColumn >= ScreenColumns ? ScreenColumns - 1 : cursorColumn);
  }
  switch (byte) {
    case '\r':
      cursorColumn = 0;
      return;
    case '\n':
      NewRow(cells, cursorRow, cursorColumn);
      return;
    case '\b':
      if (cursorColumn > 0) --cursorColumn;
      return;
    case '\t':
      do {
        Put(' ');
      } while (cursorColumn % TabWidth != 0);
      return;
    default:
      break;
  }
  if (byte < 32) return;
  int index = CellIndex(cursorRow, cursorColumn);
  cells[index] = byte;
  cells[index + 1] = ScreenAttribute;
  if (++cursorColumn == ScreenColumns) NewRow(cells, cursorRow, cursorColumn);
}

void CTextScreen::Write(const char* data, size_t count) {
  for (size_t i = 0; i < count; ++i) Put(data[i]);
}
