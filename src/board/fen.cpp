// fen.cpp - positions in and out as FEN text, and the board print.
//
// The reader checks the whole text before it touches the block: a malformed
// FEN or an impossible position (wrong number of kings, too many men, pawns
// on the first or last rank, the side not to move in check, an impossible
// double check) is refused and the position stays as it was. Castling rights
// whose king or rook is not at home are dropped, and an en-passant square
// that no double step can have made is ignored, so the generators never see
// a right or a square they cannot use.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/position.h"
#include "platform/output.h"

char initial_fen[FEN_BUFFER_SIZE];

namespace {

struct ParsedFen {
  int cells[192];  // a 0x88 board with guard cells, like a block's storage
  int player;
  int castle_rights;
  int ep_square;
  int fifty;
  int move_number;
};

const char* skip_blanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

// Reads an unsigned decimal counter; false when the word is not one.
bool read_counter(const char*& p, int* value) {
  if (!isdigit((unsigned char)*p)) return false;
  long v = 0;
  while (isdigit((unsigned char)*p)) {
    if (v < 1000000) v = v * 10 + (*p - '0');
    p++;
  }
  if (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  *value = (int)v;
  return true;
}

const char* parse_fen(const char* fen, ParsedFen* out) {
  if (strlen(fen) >= FEN_BUFFER_SIZE) return "text too long";
  int* board = out->cells + 36;
  for (int i = 0; i < 192; i++) out->cells[i] = BORDER;
  for (int sq = 0; sq < 128; sq++)
    if (!off_board(sq)) board[sq] = EMPTY;

  const char* p = skip_blanks(fen);
  int men[2] = {0, 0};
  for (int rank = 7; rank >= 0; rank--) {
    int file = 0;
    while (file < 8) {
      char ch = *p;
      if (ch >= '1' && ch <= '8') {
        file += ch - '0';
        if (file > 8) return "rank too long";
      } else {
        const char* at = ch ? strchr("KQRBNPkqrbnp", ch) : nullptr;
        if (!at) return (ch == '/' || ch == ' ' || ch == '\0') ? "rank too short" : "bad character in board";
        int code = strchr(piece_chars, ch) - piece_chars;
        if (piece_kind[code] == PAWN && (rank == 0 || rank == 7)) return "pawn on first or last rank";
        board[rank * 16 + file] = code;
        men[piece_side(code)]++;
        file++;
      }
      p++;
    }
    if (rank > 0) {
      if (*p != '/') return *p == ' ' || *p == '\0' ? "too few ranks" : "rank too long";
      p++;
    }
  }
  if (*p == '\0') return "missing side to move";
  if (*p != ' ' && *p != '\t') return "rank too long or too many ranks";

  p = skip_blanks(p);
  if (*p == 'w' || *p == 'W')
    out->player = WHITE;
  else if (*p == 'b' || *p == 'B')
    out->player = BLACK;
  else
    return "missing or bad side to move";
  p++;
  if (*p != ' ' && *p != '\t') return "missing castling field";

  p = skip_blanks(p);
  out->castle_rights = 0;
  if (*p == '-') {
    p++;
  } else {
    const char* start = p;
    while (*p && strchr("KQkq", *p)) {
      out->castle_rights |= 1 << (strchr("KQkq", *p) - "KQkq");
      p++;
    }
    if (p == start) return "missing or bad castling field";
  }
  if (*p != ' ' && *p != '\t') return "missing en-passant field";

  p = skip_blanks(p);
  out->ep_square = 0;
  if (*p == '-') {
    p++;
  } else if (p[0] >= 'a' && p[0] <= 'h' && p[1] >= '1' && p[1] <= '8') {
    out->ep_square = (p[1] - '1') * 16 + (p[0] - 'a');
    p += 2;
  } else {
    return "missing or bad en-passant field";
  }

  // The two counters are optional; either may be left out from the end.
  out->fifty = 0;
  out->move_number = 1;
  p = skip_blanks(p);
  if (*p && *p != '\r' && *p != '\n') {
    if (!read_counter(p, &out->fifty)) return "bad half-move counter";
    p = skip_blanks(p);
    if (*p && *p != '\r' && *p != '\n') {
      if (!read_counter(p, &out->move_number)) return "bad move number";
      p = skip_blanks(p);
    }
  }
  while (*p == '\r' || *p == '\n' || *p == ' ' || *p == '\t') p++;
  if (*p) return "unexpected text after the move number";
  if (out->move_number < 1) out->move_number = 1;
  if (out->move_number > MAX_FEN_MOVE_NUMBER) return "move number too large";

  // The position itself.
  int kings[2] = {-1, -1};
  for (int sq = 0; sq <= 0x77; sq++) {
    if (off_board(sq)) continue;
    int c = board[sq];
    if (c == WKING || c == BKING) {
      int s = piece_side(c);
      if (kings[s] >= 0) return "more than one king of a side";
      kings[s] = sq;
    }
  }
  if (kings[0] < 0 || kings[1] < 0) return "missing king";
  if (men[0] > 16 || men[1] > 16) return "more than 16 men of a side";

  u64 occ = 0;
  for (int sq = 0; sq <= 0x77; sq++)
    if (!off_board(sq) && board[sq] != EMPTY) occ |= sq_bit[sq];
  int checkers[16];
  int s = out->player, o = 1 - s;
  if (find_checkers(board, occ, s, kings[o], checkers)) return "side not to move is in check";
  int n = find_checkers(board, occ, o, kings[s], checkers);
  if (n > 2) return "impossible check";
  if (n == 2 && !(piece_mask[board[checkers[0]]] & 14) && !(piece_mask[board[checkers[1]]] & 14))
    return "impossible double check";

  // Rights without their king and rook at home are dropped.
  static const struct { int right, king_sq, king, rook_sq, rook; } homes[4] = {
      {CASTLE_K, E1, WKING, H1, WROOK},
      {CASTLE_Q, E1, WKING, A1, WROOK},
      {CASTLE_k, E8, BKING, H8, BROOK},
      {CASTLE_q, E8, BKING, A8, BROOK},
  };
  for (const auto& h : homes)
    if (board[h.king_sq] != h.king || board[h.rook_sq] != h.rook) out->castle_rights &= ~h.right;

  // An en-passant square counts only behind an enemy pawn that has just made
  // its double step over two empty squares.
  if (out->ep_square) {
    int ep = out->ep_square, dir = s == WHITE ? -16 : 16;
    bool made = rank_of(ep) == (s == WHITE ? 5 : 2) && board[ep] == EMPTY &&
                board[ep - dir] == EMPTY && board[ep + dir] == pawn_code(o);
    if (!made) out->ep_square = 0;
  }
  return nullptr;
}

}  // namespace

const char* fen_error(const char* fen) {
  ParsedFen parsed;
  return parse_fen(fen, &parsed);
}

bool set_fen(SearchBlock* b, const char* fen) {
  ParsedFen parsed;
  const char* error = parse_fen(fen, &parsed);
  if (error) {
    print_message("Error (illegal position: %s): %s\n", error, fen);
    return false;
  }
  snprintf(initial_fen, sizeof initial_fen, "%s", fen);
  for (int sq = 0; sq <= 0x77; sq++)
    if (!off_board(sq)) b->board[sq] = parsed.cells[36 + sq];
  b->player = parsed.player;
  b->opponent = 1 - parsed.player;
  b->castle_rights = parsed.castle_rights;
  b->ep_square = parsed.ep_square;
  b->fifty = parsed.fifty;
  b->hist_ply = (parsed.move_number - 1) * 2 + parsed.player;
  b->game_first_ply = b->hist_ply;
  init_position_state(b);
  write_setup_record(b);
  return true;
}

void get_fen(const SearchBlock* b, char* buffer) {
  char* p = buffer;
  for (int rank = 7; rank >= 0; rank--) {
    int run = 0;
    for (int file = 0; file < 8; file++) {
      int c = b->board[rank * 16 + file];
      if (c == EMPTY) {
        run++;
        continue;
      }
      if (run) *p++ = "12345678"[run - 1];
      run = 0;
      *p++ = piece_chars[c];
    }
    if (run) *p++ = "12345678"[run - 1];
    if (rank > 0) *p++ = '/';
  }
  *p++ = ' ';
  *p++ = b->player == WHITE ? 'w' : 'b';
  *p++ = ' ';
  if (!b->castle_rights) *p++ = '-';
  for (int i = 0; i < 4; i++)
    if (b->castle_rights & (1 << i)) *p++ = "KQkq"[i];
  *p++ = ' ';
  if (b->ep_square) {
    *p++ = file_chars[file_of(b->ep_square)];
    *p++ = rank_chars[rank_of(b->ep_square)];
  } else {
    *p++ = '-';
  }
  sprintf(p, " %d %d", b->fifty, (b->hist_ply - (b->player == BLACK ? 1 : 0)) / 2 + 1);
}

void print_board(const SearchBlock* b) {
  print_message("\n");
  for (int rank = 7; rank >= 0; rank--) {
    char line[12];
    line[0] = '\t';
    for (int file = 0; file < 8; file++) line[1 + file] = piece_chars[b->board[rank * 16 + file]];
    line[9] = '\n';
    line[10] = '\0';
    print_message("%s", line);
  }
  char fen[256];
  get_fen(b, fen);
  print_message("%s\n", fen);
}
