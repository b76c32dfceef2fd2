// epd.h - EPD files as the interpreter's test tools read them: opening one
// with the tools' header, and each line to the FEN text of its position.
#pragma once

#include <cstdio>

#include "platform/output.h"

enum {
  // Of an EPD line only the four fields of the position count.
  EPD_POSITION_FIELDS = 4,
  // The four fields of a kept line, each with one blank after it, and the NUL.
  EPD_FEN_SIZE = INPUT_LINE_SIZE + EPD_POSITION_FIELDS + 1
};

// An open EPD file and the number of the line read last (from 1).
struct EpdFile {
  FILE* file;
  const char* name;
  int line_count;
};

// Opens name and prints the tools' header for pv_style. False, after
// "epd file not found!", when the file cannot be opened.
bool open_epd_file(EpdFile* epd, const char* name);

// Reads the next line and counts it. Its first four words, each with one
// blank after it, go to fen (EPD_FEN_SIZE bytes). A line end is no part of
// a word, and a last line without one keeps all its text. A line holds at
// most INPUT_LINE_SIZE - 1 characters; the rest of a longer one is dropped,
// not read as a line of its own. fen is left empty when the line holds no
// position: a line without words, or a longer line cut inside its four
// fields (reported with the line's number). False at the end of the file,
// and, reported, when a read fails or the file is no text (a NUL byte).
bool read_epd_line(EpdFile* epd, char* fen);

void close_epd_file(EpdFile* epd);
