// The colour text screen of 25 rows of 80 cells, kept in "$.SCR" between the programs of a batch.
#pragma once

#include <cstddef>
#include <string>

#include "platform/filenames.h"

inline constexpr int ScreenRows = 25;
inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenBytes = ScreenRows * ScreenColumns * 2;  // character, attribute
inline constexpr unsigned char ScreenAttribute = 0x07;

class CTextScreen {
 public:
  CTextScreen();  // blank cells with attribute 07h, cursor at the top left

  // Reads the 4000-byte layout; a missing file gives a blank screen.
  bool Load(const std::string& path);
  bool Save(const std::string& path) const;

  char GetChar(int row, int column) const;
  void SetChar(int row, int column, char ch);  // the attribute stays
  unsigned char GetAttribute(int row, int column) const;

  // Console output: CR, LF, backspace and tab as a console treats them,
  // scrolling at the bottom.
  void Put(char ch);
  void Write(const char* data, size_t count);

  int cursorRow = 0;
  int cursorColumn = 0;

 private:
  unsigned char cells[ScreenBytes];
};
