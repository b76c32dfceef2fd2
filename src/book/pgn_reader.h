// pgn_reader.h - reading a PGN file for the book builder: the file is read
// in pieces of PGN_BUFFER_SIZE bytes, and handed out as tag lines and move
// text tokens. A line longer than the buffer is read on in further pieces;
// a token that runs across the edge of a piece stays whole.
#pragma once

#include <cstdio>

enum {
  PGN_BUFFER_SIZE = 2048,
  // Longest token text kept; a longer one keeps its start and is marked.
  PGN_TOKEN_SIZE = 2048,
  // Longest tag line kept (the tag name and the start of its value).
  PGN_TAG_SIZE = 256
};

// PGN_FAILED: the file could not be read on, or is no text (see
// PgnReader.read_error); nothing after it is handed out.
enum PgnItem { PGN_END = 0, PGN_TAG = 1, PGN_TOKEN = 2, PGN_FAILED = 3 };

// Characters a token is tested for, over its whole length.
enum {
  TOKEN_OPEN_BRACE = 1,
  TOKEN_CLOSE_BRACE = 2,
  TOKEN_DOT = 4,
  TOKEN_STAR = 8,
  TOKEN_DASH = 16,
  TOKEN_ONE = 32
};

struct PgnReader {
  FILE* file;
  unsigned char buffer[PGN_BUFFER_SIZE];
  int buffer_used;
  int buffer_at;
  int line_number;     // line of the last item handed out (or failure), from 1
  bool at_line_start;  // the next character starts a line
  char tag[PGN_TAG_SIZE];
  char token[PGN_TOKEN_SIZE];
  int token_length;
  bool token_clipped;  // the token was longer than PGN_TOKEN_SIZE - 1
  int token_marks;     // TOKEN_* bits of the characters it holds
  // errno of a failed read, PGN_NOT_TEXT for a NUL byte, 0 while all is well.
  int read_error;
};

// read_error of a file holding a NUL byte, which no text has (and which a
// device such as /dev/zero yields without end).
enum { PGN_NOT_TEXT = -1 };

void pgn_reader_start(PgnReader* r, FILE* file);

// The next item. A line whose first character is '[' is a tag line when
// tags_allowed (the builder's comment depth is 0): its start is in r->tag
// and the rest of the line is passed over. A line whose first character is
// white space is passed over whole. Any other line is cut into tokens at
// blanks, tabs, carriage returns and line feeds, one token per call, in
// r->token. A read that fails ends the items with PGN_FAILED, also when it
// cut a line or token short.
PgnItem next_pgn_item(PgnReader* r, bool tags_allowed);
