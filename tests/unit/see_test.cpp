// see_test.cpp - static exchange evaluation: a table of exchanges (early
// exits, x-rays behind the mover and behind later capturers, promotions,
// en passant, kings), and over many positions the bounds every result must
// keep while the position stays untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "board/attacks.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/pcsq.h"
#include "search/see.h"
#include "test_blocks.h"

namespace {

// The move word for coordinate text ("e2e4", "b7b8q"; "ep" marks an
// en-passant capture), built from the board without any legality test.
Move word_of(const SearchBlock* b, const std::string& text) {
  int from, to;
  // Each square is read from two characters: the origin from the text's start and the target from
  // offset 2.
  str_to_sq(text.c_str(), &from);
  str_to_sq(text.c_str() + 2, &to);
  // Both the moving piece and its side come from the board; the side picks the en-passant victim's
  // pawn code and the promotion piece's code.
  int piece = b->board[from], s = piece_side(piece);
  if (text.size() > 4 && text.substr(4) == "ep")
    return make_move_word(from, to, piece, pawn_code(1 - s)) | EP_FLAG;
  int promo = 0;
  // The promoted piece's code is the side times 6 plus its type. Any letter other than q, r or b
  // gives a knight.
  if (text.size() > 4) promo = s * 6 + (text[4] == 'q' ? QUEEN : text[4] == 'r' ? ROOK : text[4] == 'b' ? BISHOP : KNIGHT);
  return make_move_word(from, to, piece, b->board[to], promo);
}

struct SeeCase {
  const char* what;
  const char* fen;
  const char* move;
  int expected;
};

// Each expected value is the mover's net gain in the exchange. For example, with doubled rooks
// d2d7 gains the rook (+500), loses its own rook to the recapture (-500), and the second rook
// takes back (+500), giving 500. With a single rook the sequence ends at 0.
const SeeCase SEE_CASES[] = {
    {"king takes a defended pawn", "4k3/8/5p2/3Kp3/8/8/8/8 w - - 0 1", "d5e5", 100},
    {"queen takes a pawn a pawn defends: pawn bound", "4k3/8/5p2/4p3/8/8/4Q3/4R1K1 w - - 0 1", "e2e5", -700},
    {"rook takes a knight a knight defends: knight bound", "4k3/8/2n5/4p3/8/8/8/4RK2 w - - 0 1", "e1e5", -100},
    {"queen takes a knight a bishop defends: bishop bound", "4k3/8/2b5/3n4/8/8/8/3QK3 w - - 0 1", "d1d5", -300},
    {"queen takes a knight a rook defends: rook bound", "3rk3/8/8/3n4/8/8/8/3QK3 w - - 0 1", "d1d5", -100},
    {"rook takes a knight a bishop defends: no exit, swap", "4k3/8/2b5/8/4n3/8/8/4R1K1 w - - 0 1", "e1e4", -200},
    {"a queen defender never exits early", "4k3/8/2q5/8/4n3/8/8/4R1K1 w - - 0 1", "e1e4", -200},
    {"rook behind the mover recaptures last", "r3k3/8/8/r7/8/8/R7/R3K3 w - - 0 1", "a2a5", 500},
    {"doubled rooks against one defender", "3r2k1/3r4/8/8/8/8/3R4/3R2K1 w - - 0 1", "d2d7", 500},
    {"single rook against one defender", "3r2k1/3r4/8/8/8/8/3R4/6K1 w - - 0 1", "d2d7", 0},
    {"pawn takes an undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 300},
    {"no enemy attacker: V even with own men behind", "4k3/8/8/3n4/8/8/3Q4/3RK3 w - - 0 1", "d2d5", 300},
    {"quiet move to a safe square", "4k3/8/2p5/8/8/2N5/8/4K3 w - - 0 1", "c3a4", 0},
    {"quiet knight move onto a pawn-guarded square", "4k3/8/2p5/8/8/2N5/8/4K3 w - - 0 1", "c3d5", -200},
    {"bishop behind the capturing pawn joins", "3qk3/8/8/3p4/4P3/5B2/8/4K3 w - - 0 1", "e4d5", 100},
    {"without the bishop the pawn trade is even", "3qk3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},
    {"enemy bishop behind the recapturing pawn joins", "4k3/5b2/4p3/3p4/2P5/8/8/3QK3 w - - 0 1", "c4d5", 0},
    {"without it the queen wins the pawn back", "4k3/8/4p3/3p4/2P5/8/8/3QK3 w - - 0 1", "c4d5", 100},
    {"a king recapture into a defended square is refused", "5k2/4n3/8/8/8/8/4R3/4R1K1 w - - 0 1", "e2e7", 300},
    {"the king may take the last man", "5k2/4n3/8/8/8/8/4R3/6K1 w - - 0 1", "e2e7", -200},
    {"en passant, undefended", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6ep", 100},
    {"en passant, pawn recaptures", "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6ep", 0},
    {"promotion push onto a rook-guarded square", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", -100},
    {"promotion push backed by a rook behind the pawn", "r3k3/1P6/8/8/8/8/8/1R2K3 w - - 0 1", "b7b8q", 0},
    {"capture that promotes counts only the victim", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 500},
    {"black queen takes a pawn a pawn defends", "4k3/4q3/8/8/4P3/3P4/8/4K3 b - - 0 1", "e7e4", -700},
    {"black: bishop behind the capturing pawn joins", "4k3/8/5b2/4p3/3P4/8/8/3QK3 b - - 0 1", "e5d4", 100},
    {"black: the cheapest man recaptures first", "7k/4r3/4r3/8/8/Q3N3/8/3N3K b - - 0 1", "e6e3", -200},
    {"queens exchanged on a defended square", "4k3/8/8/3q4/8/8/3Q4/3RK3 w - - 0 1", "d2d5", 900},
};

// Besides the value, each case checks that the FEN and the hash key are unchanged after the
// evaluation.
TEST(StaticExchange, TableOfExchanges) {
  for (const SeeCase& c : SEE_CASES) {
    BlockPtr b = block_at(c.fen);
    char before[128], after[128];
    get_fen(b.get(), before);
    u64 key = b->hash_key;
    EXPECT_EQ(static_exchange_eval(b.get(), word_of(b.get(), c.move)), c.expected) << c.what << ": " << c.fen;
    get_fen(b.get(), after);
    EXPECT_STREQ(before, after) << c.what;
    EXPECT_EQ(b->hash_key, key) << c.what;
  }
}

// Whatever the exchange, the mover never wins more than its victim and never
// loses more than its own value (the early exits stop above that floor).
// Checked for every capture and quiet move in positions from random games.
TEST(StaticExchange, ResultsStayBetweenLossOfTheMoverAndTheVictim) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1bq1rk1/pp2nppp/2n1p3/3pP3/1b1P4/2NB1N2/PP3PPP/R1BQK2R w KQ - 0 1",
  };
  // The fixed seed makes the random games, and so the positions checked, the same on every run.
  std::mt19937 rng(12345);
  int checked = 0;
  for (const char* fen : starts) {
    BlockPtr b = block_at(fen);
    for (int game = 0; game < 20; game++) {
      // Each of the 20 games restarts from the same start position.
      set_fen(b.get(), fen);
      for (int ply = 0; ply < 60; ply++) {
        Move legal[MAX_MOVES];
        int n = gen_legal_moves(b.get(), legal);
        if (n == 0) break;
        for (int i = 0; i < n; i++) {
          Move m = legal[i];
          // Moves of the king are left out of the bounds check.
          if (move_piece(m) == king_code(b->player)) continue;
          // v is the victim's exchange value and mv the mover's; the result must lie between v -
          // mv and v.
          int v = see_value[move_captured(m)], mv = see_value[move_piece(m)];
          int s = static_exchange_eval(b.get(), m);
          EXPECT_LE(s, v);
          EXPECT_GE(s, v - mv);
          checked++;
        }
        // The game goes on with a random legal move. It ends early only when the side to move has
        // none.
        make_move(b.get(), legal[rng() % n]);
      }
    }
  }
  // More than 10000 moves must have been checked, so the random games cannot all have ended too
  // soon.
  EXPECT_GT(checked, 10000);
}

}  // namespace
