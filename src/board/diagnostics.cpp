// diagnostics.cpp - printers of single values (square, piece, move, move
// fields, bitboard), of a block's history and ply stack, and the writer of
// the game record.

#include "board/diagnostics.h"

#include "board/attacks.h"
#include "board/notation.h"
#include "platform/output.h"

// Codes beyond the table still print as one character.
static char piece_letter(int code) {
  if (code < EMPTY || code > BORDER) return '?';
  return piece_chars[code];
}

void print_square(int sq) {
  char name[SQ_TEXT_SIZE];
  sq_to_str(sq, name);
  print_message("%s", name);
}

void print_piece(int code) { print_message("%c", piece_letter(code)); }

void print_move(Move m) {
  char text[LAN_TEXT_SIZE];
  move_to_lan(m, text);
  print_message("%s", text);
}

void print_move_fields(Move m) {
  char from[SQ_TEXT_SIZE], to[SQ_TEXT_SIZE];
  sq_to_str(move_from(m), from);
  sq_to_str(move_to(m), to);
  print_message("%s %s %c %c %c ep = %d cst=%d", from, to, piece_letter(move_piece(m)),
                piece_letter(move_captured(m)), piece_letter(move_promotion(m)),
                (int)(m & EP_FLAG), (int)(m & CASTLE_FLAG));
}

void print_bitboard(u64 bits) {
  // Built whole first, so another thread's output cannot cut into it.
  char text[8 * 17 + 2];
  int n = 0;
  for (int rank = 7; rank >= 0; rank--) {
    for (int file = 0; file < 8; file++) {
      text[n++] = (bits & sq_bit[rank * 16 + file]) ? '1' : '0';
      text[n++] = ' ';
    }
    text[n++] = '\n';
  }
  text[n++] = '\n';
  text[n] = '\0';
  print_message("%s", text);
}

void print_history(const SearchBlock* b) {
  // Records below the first ply describe no move of this game.
  for (int i = b->game_first_ply; i < b->hist_ply; i++) {
    const HistoryRecord* r = &b->hist_stack[i];
    char lan[LAN_TEXT_SIZE], ep[SQ_TEXT_SIZE];
    move_to_lan(r->move, lan);
    sq_to_str(r->ep_square, ep);
    print_message("%d. %s cst=%d ep=%s fif=%d chk=%d hkey 0x%016llx\n", i, lan, r->castle_rights,
                  ep, r->fifty, r->checks, (unsigned long long)r->hash_key);
  }
}

void print_ply_stack(const SearchBlock* b) {
  for (int i = 0; i < b->ply; i++) {
    char lan[LAN_TEXT_SIZE];
    move_to_lan(b->ply_stack[i].move, lan);
    print_message("%d. %s depth=%d\n", i, lan, b->ply_stack[i].depth);
  }
}

void print_pgn(const SearchBlock* b) {
  if (!log_on || !log_file) return;
  // Records below the first ply belong to no move of this game; the game
  // starts from the position initial_fen describes, with its own side to
  // move and move number.
  int first = b->game_first_ply;
  int count = b->hist_ply - first;
  int first_side = b->player ^ (count & 1);
  int first_number = (first - first_side) / 2 + 1;

  print_log("\n[FEN \"%s\"]\n", initial_fen);
  if (first_side == BLACK) print_log("\n%d... ", first_number);
  // j counts half-moves from white's move of the first move number, so
  // lines break every sixteen half-moves from there and white's moves are
  // numbered.
  for (int k = 0; k < count; k++) {
    int j = k + first_side;
    if (j % 16 == 0) print_log("\n");
    if (j % 2 == 0) print_log("%d.", first_number + j / 2);
    char coord[COORD_TEXT_SIZE];
    move_to_coord(b->hist_stack[first + k].move, coord);
    print_log("%s ", coord);
  }
  print_log("\n\n");
}
