// random_games.cpp - a PGN file of random legal games for the book-builder
// benchmark: each game plays moves drawn at random from the engine's own
// legal-move list from the start position, written in standard algebraic
// notation that the book builder reads (every move is read back through the
// builder's own parser before it is written), with a random result.
//
// usage: random_games GAMES [HALF_MOVES] [SEED] > games.pgn
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/attacks.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/pcsq.h"
#include "search/records.h"

namespace {

uint64_t rng_state = 0x9E3779B97F4A7C15ULL;

uint64_t next_random() {
  rng_state ^= rng_state << 13;
  rng_state ^= rng_state >> 7;
  rng_state ^= rng_state << 17;
  return rng_state;
}

// Standard algebraic text of a legal move: the piece letter, the file or
// rank (or both) when another man of the kind reaches the square too, the
// capture mark, the square and the promotion.
std::string san_of(Move m, const Move* legal, int count) {
  static const char letters[] = " KQRBNP";
  if (m & CASTLE_FLAG) return move_to(m) > move_from(m) ? "O-O" : "O-O-O";
  const int from = move_from(m), to = move_to(m), piece = move_piece(m);
  const int kind = piece_kind[piece];
  char square[SQ_TEXT_SIZE];
  sq_to_str(to, square);
  std::string text;
  if (kind == PAWN) {
    if (move_captured(m)) text += (char)('a' + file_of(from)), text += 'x';
    text += square;
    if (move_promotion(m)) text += '=', text += letters[piece_kind[move_promotion(m)]];
    return text;
  }
  text += letters[kind];
  bool other = false, same_file = false, same_rank = false;
  for (int i = 0; i < count; i++) {
    const Move o = legal[i];
    if (o == m || move_piece(o) != piece || move_to(o) != to || move_from(o) == from) continue;
    other = true;
    same_file |= file_of(move_from(o)) == file_of(from);
    same_rank |= rank_of(move_from(o)) == rank_of(from);
  }
  if (other && (!same_file || same_rank)) text += (char)('a' + file_of(from));
  if (other && same_file) text += (char)('1' + rank_of(from));
  if (move_captured(m)) text += 'x';
  return text + square;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s GAMES [HALF_MOVES] [SEED]\n", argv[0]);
    return 2;
  }
  const long games = atol(argv[1]);
  const int half_moves = argc > 2 ? atoi(argv[2]) : 60;
  if (argc > 3) rng_state ^= strtoull(argv[3], nullptr, 10) * 0xD1B54A32D192ED03ULL;
  if (games < 0 || half_moves < 1 || half_moves > MAX_GAME_PLY) {
    fprintf(stderr, "games must be 0 or more, half-moves 1 to %d\n", (int)MAX_GAME_PLY);
    return 2;
  }
  init_attack_tables();
  init_pcsq();
  create_main_thread_record();
  SearchBlock* b = &thread_records[0]->blocks[0];
  static const char* results[3] = {"1-0", "0-1", "1/2-1/2"};
  Move legal[MAX_MOVES];
  for (long g = 1; g <= games; g++) {
    const char* result = results[next_random() % 3];
    printf("[Event \"Random game %ld\"]\n[Result \"%s\"]\n\n", g, result);
    set_start_position(b);
    b->cur_ply_rec = &b->ply_stack[0];
    std::string line;
    for (int ply = 0; ply < half_moves; ply++) {
      const int count = gen_legal_moves(b, legal);
      if (count == 0) break;
      const Move m = legal[next_random() % (uint64_t)count];
      const std::string san = san_of(m, legal, count);
      Move read = 0;
      if (!parse_san_move(b, &read, san.c_str()) || read != m) {
        fprintf(stderr, "game %ld: %s does not read back\n", g, san.c_str());
        return 1;
      }
      if (ply % 2 == 0) line += std::to_string(ply / 2 + 1) + ". ";
      line += san + " ";
      if (line.size() > 70) {
        printf("%s\n", line.c_str());
        line.clear();
      }
      make_move(b, m);
    }
    printf("%s%s\n\n", line.c_str(), result);
  }
  return 0;
}
