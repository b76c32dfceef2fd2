// notation.cpp - move text in and out.
//   square names ............ sq_to_str, str_to_sq
//   coordinate text ......... move_to_coord, coord_to_move
//   long algebraic text ..... move_to_lan
//   legal-move walks ........ complete_user_move, print_legal_moves
//   standard algebraic text . parse_san_move
#include "board/notation.h"

#include <cstring>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "platform/output.h"

const int promo_by_letter[17] = {
    BISHOP, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, KNIGHT, 0, 0, QUEEN, ROOK,
};

// Upper-case letter of a piece code's kind; codes outside the table give '?'
// so that a stray word still prints as text.
static char kind_letter(int code) {
  if (code < 0 || code > BORDER) return '?';
  return piece_chars[piece_kind[code]];
}

// Kind named by a letter of piece_chars, -1 when the letter names none (the
// terminator included).
static int kind_of_letter(char c) {
  if (c == '\0') return -1;
  const char* p = strchr(piece_chars, c);
  return p ? piece_kind[p - piece_chars] : -1;
}

void sq_to_str(int sq, char* text) {
  text[0] = file_chars[sq & 7];
  text[1] = rank_chars[(sq >> 4) & 7];
  text[2] = '\0';
}

int str_to_sq(const char* text, int* sq) {
  *sq = (text[1] - '1') << 4 | (text[0] - 'a');
  return *sq;
}

void move_to_coord(Move m, char* text) {
  sq_to_str(move_from(m), text);
  sq_to_str(move_to(m), text + 2);
  if (move_promotion(m)) {
    text[4] = kind_letter(move_promotion(m));
    text[5] = '\0';
  }
}

void move_to_lan(Move m, char* text) {
  int n = 0;
  int mover = move_piece(m);
  // Pawn moves go without a letter; everything else, the null move's empty
  // square included, names its kind.
  if (mover > BORDER || piece_kind[mover] != PAWN) text[n++] = kind_letter(mover);
  sq_to_str(move_from(m), text + n);
  n += 2;
  text[n++] = move_captured(m) ? 'x' : '-';
  sq_to_str(move_to(m), text + n);
  n += 2;
  if (move_promotion(m)) {
    text[n++] = '=';
    text[n++] = kind_letter(move_promotion(m));
  }
  text[n] = '\0';
}

static char lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

Move coord_to_move(Move* m, const char* text) {
  *m = 0;
  if (!text) return 0;
  // Each test stops at the first bad character, and a terminator is a bad
  // character, so a short word is never read past its end.
  char f0 = lower(text[0]);
  if (f0 < 'a' || f0 > 'h') return 0;
  char r0 = text[1];
  if (r0 < '1' || r0 > '8') return 0;
  char f1 = lower(text[2]);
  if (f1 < 'a' || f1 > 'h') return 0;
  char r1 = text[3];
  if (r1 < '1' || r1 > '8') return 0;
  char p = lower(text[4]);
  int from = (r0 - '1') * 16 + (f0 - 'a');
  int to = (r1 - '1') * 16 + (f1 - 'a');
  int kind = (p >= 'b' && p <= 'r') ? promo_by_letter[p - 'b'] : 0;
  *m = (Move)from | (Move)to << 8 | (Move)kind << 24;
  return *m;
}

// Fills the current ply's list with every pseudo-legal move in generation
// order and returns that ply record.
static PlyRecord* gen_candidates(SearchBlock* b) {
  PlyRecord* rec = b->cur_ply_rec;
  rec->move_count = 0;
  gen_captures(b);
  gen_quiet_moves(b);
  return rec;
}

bool complete_user_move(SearchBlock* b, Move* m) {
  // The word names the promotion by kind; the generated moves carry it in
  // the mover's colour.
  if (move_promotion(*m)) *m += (Move)(6 * b->player) << 24;
  PlyRecord* rec = gen_candidates(b);
  for (int i = 0; i < rec->move_count; i++) {
    Move c = rec->moves[i];
    if (((c ^ *m) & 0x0F00FFFFu) != 0) continue;
    // Only the first move that fits the squares and promotion counts.
    if (!leaves_king_safe(b, c)) return false;
    *m = c;
    return true;
  }
  return false;
}

void print_legal_moves(SearchBlock* b) {
  PlyRecord* rec = gen_candidates(b);
  char text[LAN_TEXT_SIZE];
  for (int i = 0; i < rec->move_count; i++) {
    if (!leaves_king_safe(b, rec->moves[i])) continue;
    move_to_lan(rec->moves[i], text);
    print_message("%s\n", text);
  }
}

// Whether text[0..len) is exactly word.
static bool equals(const char* text, size_t len, const char* word) {
  return strlen(word) == len && strncmp(text, word, len) == 0;
}

bool parse_san_move(SearchBlock* b, Move* m, const char* text) {
  if (!text) return false;
  // The text is read in place between [0, end), so a word of any length is
  // safe and the caller's text is never written.
  const char* cut = strchr(text, '+');
  if (!cut) cut = strchr(text, '#');
  size_t end = cut ? (size_t)(cut - text) : strlen(text);

  int dest, kind, castle_from = -1, promo = 0, from_file = -1, from_rank = -1;
  if (equals(text, end, "o-o") || equals(text, end, "O-O") || equals(text, end, "0-0")) {
    dest = b->player == WHITE ? G1 : G8;
    castle_from = b->player == WHITE ? E1 : E8;
    kind = KING;
  } else if (equals(text, end, "o-o-o") || equals(text, end, "O-O-O") ||
             equals(text, end, "0-0-0")) {
    dest = b->player == WHITE ? C1 : C8;
    castle_from = b->player == WHITE ? E1 : E8;
    kind = KING;
  } else {
    const char* eq = (const char*)memchr(text, '=', end);
    if (eq) {
      size_t at = (size_t)(eq - text);
      // The character after '=' counts only inside the cut text.
      promo = at + 1 < end ? kind_of_letter(text[at + 1]) : -1;
      if (promo < 0) return false;
      end = at;
    }
    if (end < 2) return false;
    dest = (text[end - 1] - '1') * 16 + (text[end - 2] - 'a');
    end -= 2;
    if (end > 0 && text[end - 1] == 'x') end--;
    if (end > 0 && text[end - 1] >= '1' && text[end - 1] <= '8') from_rank = text[--end] - '1';
    if (end > 0 && text[end - 1] >= 'a' && text[end - 1] <= 'h') from_file = text[--end] - 'a';
    // Anything before the piece letter, such as a glued move number, is
    // ignored; no letter at all means a pawn.
    kind = end > 0 ? kind_of_letter(text[end - 1]) : -1;
    if (kind < 0) kind = PAWN;
  }

  PlyRecord* rec = gen_candidates(b);
  for (int i = 0; i < rec->move_count; i++) {
    Move c = rec->moves[i];
    if (move_to(c) != dest || piece_kind[move_piece(c)] != kind) continue;
    if (promo && piece_kind[move_promotion(c)] != promo) continue;
    if ((c & CASTLE_FLAG) && move_from(c) != castle_from) continue;
    if (from_file >= 0 && file_of(move_from(c)) != from_file) continue;
    if (from_rank >= 0 && rank_of(move_from(c)) != from_rank) continue;
    // An illegal match does not end the walk: another piece may fit.
    if (!leaves_king_safe(b, c)) continue;
    *m = c;
    return true;
  }
  return false;
}
