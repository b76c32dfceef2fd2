// pgn_reader.cpp - PGN text as tag lines and move tokens.
//   the buffer .............. note_failure, next_byte, peek_byte
//   lines ................... skip_rest_of_line, read_tag_line
//   tokens .................. read_token, next_item, next_pgn_item

#include "book/pgn_reader.h"

#include <cerrno>
#include <cstring>

void pgn_reader_start(PgnReader* r, FILE* file) {
  r->file = file;
  r->buffer_used = 0;
  r->buffer_at = 0;
  r->line_number = 0;
  r->at_line_start = true;
  r->tag[0] = '\0';
  r->token[0] = '\0';
  r->token_length = 0;
  r->token_clipped = false;
  r->token_marks = 0;
  r->read_error = 0;
}

// Notes a failed read or a NUL byte; line_number becomes the line it was
// met in, also when that is the line about to start.
static void note_failure(PgnReader* r, int error) {
  r->read_error = error;
  if (r->at_line_start) {
    r->line_number++;
    r->at_line_start = false;
  }
}

// The next byte of the file, or EOF; a new piece is read when the buffer
// is used up, and whatever was being read goes on across the edge. A failed
// read or a NUL byte is noted and reads as EOF from then on.
static int next_byte(PgnReader* r) {
  if (r->read_error) return EOF;
  if (r->buffer_at == r->buffer_used) {
    errno = 0;
    r->buffer_used = (int)fread(r->buffer, 1, sizeof r->buffer, r->file);
    r->buffer_at = 0;
    if (r->buffer_used <= 0) {
      r->buffer_used = 0;
      // A folder opens as a file and fails only here (EISDIR).
      if (ferror(r->file)) note_failure(r, errno ? errno : EIO);
      return EOF;
    }
  }
  if (r->buffer[r->buffer_at] == 0) {
    note_failure(r, PGN_NOT_TEXT);
    return EOF;
  }
  return r->buffer[r->buffer_at++];
}

static int peek_byte(PgnReader* r) {
  int c = next_byte(r);
  if (c != EOF) r->buffer_at--;
  return c;
}

static void skip_rest_of_line(PgnReader* r) {
  int c;
  while ((c = next_byte(r)) != EOF && c != '\n') {
  }
  r->at_line_start = true;
}

static void read_tag_line(PgnReader* r) {
  int length = 0, c;
  while ((c = next_byte(r)) != EOF && c != '\n') {
    if (length < PGN_TAG_SIZE - 1) r->tag[length++] = (char)c;
  }
  r->tag[length] = '\0';
  r->at_line_start = true;
}

static bool is_token_break(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

static int mark_of(int c) {
  switch (c) {
    case '{':
      return TOKEN_OPEN_BRACE;
    case '}':
      return TOKEN_CLOSE_BRACE;
    case '.':
      return TOKEN_DOT;
    case '*':
      return TOKEN_STAR;
    case '-':
      return TOKEN_DASH;
    case '1':
      return TOKEN_ONE;
    default:
      return 0;
  }
}

// Reads one token that starts with c; the byte that ends it is taken too,
// and a line feed there starts the next line.
static void read_token(PgnReader* r, int c) {
  r->token_length = 0;
  r->token_clipped = false;
  r->token_marks = 0;
  while (c != EOF && !is_token_break(c)) {
    if (r->token_length < PGN_TOKEN_SIZE - 1) {
      r->token[r->token_length++] = (char)c;
    } else {
      r->token_clipped = true;
    }
    r->token_marks |= mark_of(c);
    c = next_byte(r);
  }
  r->token[r->token_length] = '\0';
  if (c == '\n' || c == EOF) r->at_line_start = true;
}

static PgnItem next_item(PgnReader* r, bool tags_allowed) {
  for (;;) {
    if (r->at_line_start) {
      int first = peek_byte(r);
      if (first == EOF) return PGN_END;
      r->line_number++;
      r->at_line_start = false;
      if (first == '[' && tags_allowed) {
        read_tag_line(r);
        return PGN_TAG;
      }
      if (first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == '\v' ||
          first == '\f') {
        skip_rest_of_line(r);
        continue;
      }
    }
    int c = next_byte(r);
    if (c == EOF) {
      r->at_line_start = true;
      return PGN_END;
    }
    if (c == '\n') {
      r->at_line_start = true;
      continue;
    }
    if (is_token_break(c)) continue;
    read_token(r, c);
    return PGN_TOKEN;
  }
}

PgnItem next_pgn_item(PgnReader* r, bool tags_allowed) {
  PgnItem item = next_item(r, tags_allowed);
  return r->read_error ? PGN_FAILED : item;
}
