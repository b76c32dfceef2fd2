// legality_test.cpp - attack, pin and legality tests: hand-made cases for
// is_attacked, pin_direction, is_illegal_move, is_valid_move and
// is_passed_push, and an oracle over thousands of positions: the legal moves
// found by the generators with is_illegal_move (or gen_evasions in check)
// must be exactly the pseudo-legal moves that leave the king unattacked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "board/position.h"
#include "test_blocks.h"

namespace {

std::vector<Move> pseudo_moves(SearchBlock* b) {
  b->cur_ply_rec->move_count = 0;
  gen_all_moves(b);
  return std::vector<Move>(b->cur_ply_rec->moves, b->cur_ply_rec->moves + b->cur_ply_rec->move_count);
}

// The generated move with this text; fails the test when there is none.
Move generated(SearchBlock* b, const std::string& text) {
  for (Move m : pseudo_moves(b))
    if (coord(m) == text) return m;
  ADD_FAILURE() << "no move " << text << " in " << fen_of(b);
  return 0;
}

class LegalityTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_attack_tables(); }
};

// ---------------------------------------------------------------------------

struct AttackCase {
  const char* fen;
  int side;
  int sq;
  bool attacked;
};

TEST_F(LegalityTest, IsAttacked) {
  const AttackCase cases[] = {
      {"k7/8/8/8/8/8/4p3/4R2K w - - 0 1", WHITE, E4, false},  // blocked rook
      {"k7/8/8/8/8/8/8/4R2K w - - 0 1", WHITE, E4, true},
      {"k7/8/8/8/8/8/3P4/7K w - - 0 1", WHITE, E3, true},     // pawns take forward
      {"k7/8/8/8/8/8/3P4/7K w - - 0 1", WHITE, C3, true},
      {"k7/8/8/8/8/8/3P4/7K w - - 0 1", WHITE, D3, false},
      {"k7/8/8/8/8/8/3P4/7K w - - 0 1", WHITE, C1, false},
      {"k7/3p4/8/8/8/8/8/7K w - - 0 1", BLACK, E6, true},
      {"k7/3p4/8/8/8/8/8/7K w - - 0 1", BLACK, C6, true},
      {"k7/3p4/8/8/8/8/8/7K w - - 0 1", BLACK, E8, false},
      {"k7/8/8/8/8/8/8/6NK w - - 0 1", WHITE, F3, true},
      {"k7/8/8/8/8/8/8/6NK w - - 0 1", WHITE, E2, true},
      {"k7/8/8/8/8/8/8/6NK w - - 0 1", WHITE, H3, true},
      {"k7/8/8/8/8/8/8/6NK w - - 0 1", WHITE, G3, false},
      {"k7/8/8/8/8/8/8/6NK w - - 0 1", WHITE, H2, true},       // the king
      {"k7/8/8/8/3p4/8/1B6/7K w - - 0 1", WHITE, C3, true},
      {"k7/8/8/8/3p4/8/1B6/7K w - - 0 1", WHITE, E5, false},
      {"k7/8/8/8/8/8/8/q6K w - - 0 1", BLACK, H8, true},
      {"k7/8/8/8/8/8/8/q6K w - - 0 1", BLACK, G1, true},
      {"k7/8/8/8/8/8/8/q6K w - - 0 1", BLACK, B2, true},
      {"k7/8/8/8/8/8/8/q6K w - - 0 1", BLACK, C2, false},
      {"k7/8/8/8/8/8/8/7K w - - 0 1", BLACK, B7, true},
      {"k7/8/8/8/8/8/8/7K w - - 0 1", BLACK, C7, false},
      // The own king hides the square behind it on the rook's line.
      {"4r2k/8/8/8/8/8/4K3/8 w - - 0 1", BLACK, E1, false},
      {"4r2k/8/8/8/8/8/4K3/8 w - - 0 1", BLACK, E3, true},
      // A man on the square itself does not stop it being attacked.
      {"k7/8/8/8/4N3/8/8/4R2K w - - 0 1", WHITE, E4, true},
      {"k7/8/8/8/8/8/8/4R2K w - - 0 1", NO_SIDE, E4, false},
      {"k7/8/8/8/8/8/8/4R2K w - - 0 1", -1, E4, false},
  };
  for (const AttackCase& c : cases) {
    BlockPtr b = block_at(c.fen);
    EXPECT_EQ(is_attacked(b.get(), c.side, c.sq), c.attacked) << c.fen << " side " << c.side << " sq " << c.sq;
  }
}

struct PinCase {
  const char* fen;
  int sq;
  int side;
  int direction;
};

TEST_F(LegalityTest, PinDirection) {
  const PinCase cases[] = {
      {"4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, WHITE, 16},
      {"7k/8/5b2/8/8/2B5/8/K7 w - - 0 1", C3, WHITE, 17},
      {"7k/8/5r2/8/8/2B5/8/K7 w - - 0 1", C3, WHITE, 0},    // a rook does not pin on a diagonal
      {"8/7k/5Q2/8/8/2B5/8/K7 w - - 0 1", C3, WHITE, 0},    // an own slider
      {"4r2k/8/8/8/8/4N3/4N3/4K3 w - - 0 1", E2, WHITE, 0},  // two men on the line
      {"4r2k/8/8/8/8/4N3/4N3/4K3 w - - 0 1", E3, WHITE, 0},
      {"4k3/4b3/8/8/8/8/8/4Q2K b - - 0 1", E7, BLACK, -16},
      {"4k3/4b3/8/8/8/8/8/4Q2K b - - 0 1", E7, WHITE, 0},
      {"7k/8/8/K2N3r/8/8/8/8 w - - 0 1", D5, WHITE, 1},
      {"7k/8/8/K2N2nr/8/8/8/8 w - - 0 1", D5, WHITE, 0},    // a knight screens the rook
      {"4r2k/8/8/8/8/8/8/4K3 w - - 0 1", E4, WHITE, 16},    // the square itself is not examined
      {"4r2k/8/8/8/8/8/5N2/4K3 w - - 0 1", F2, WHITE, 0},   // off every line of a slider
  };
  for (const PinCase& c : cases) {
    BlockPtr b = block_at(c.fen);
    EXPECT_EQ(pin_direction(b.get(), c.sq, c.side), c.direction) << c.fen << " sq " << c.sq;
  }
}

struct IllegalCase {
  const char* fen;
  const char* move;
  bool illegal;
};

TEST_F(LegalityTest, IsIllegalMove) {
  const IllegalCase cases[] = {
      // A pinned rook may slide along the pin and take the pinner, not leave the line.
      {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", false},
      {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e8", false},
      {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2d2", true},
      {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e1d1", false},
      {"3r3k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e1d1", true},
      {"3r3k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e1d2", true},
      // En passant lifting both pawns off the king's rank.
      {"7k/8/8/K2pP2r/8/8/8/8 w - d6 0 1", "e5d6", true},
      {"7k/8/8/K2pP3/7r/8/8/8 w - d6 0 1", "e5d6", false},
      {"7k/8/8/r2pP2K/8/8/8/8 w - d6 0 1", "e5d6", true},
      {"7k/8/8/K1bpP2r/8/8/8/8 w - d6 0 1", "e5d6", false},
      // ... or the captured pawn shielding the king on a diagonal.
      {"b6k/8/8/3pP3/8/8/6K1/8 w - d6 0 1", "e5d6", true},
      {"b6k/8/8/3pP3/8/8/6K1/8 w - d6 0 1", "e5e6", false},
      // A pinned pawn taking en passant along the pin stays legal.
      {"8/k7/8/8/3pP3/8/8/4K1B1 b - e3 0 1", "d4e3", false},
      {"8/k7/8/8/3pP3/8/8/4K1B1 b - e3 0 1", "d4d3", true},
      {"8/8/8/8/R3pP1k/8/8/4K3 b - f3 0 1", "e4f3", true},
      {"3rk3/8/8/2pP4/8/8/3K4/8 w - c6 0 1", "d5c6", true},
      {"3rk3/8/8/2pP4/8/8/3K4/8 w - c6 0 1", "d5d6", false},
      // Castling is never reported here.
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},
  };
  for (const IllegalCase& c : cases) {
    BlockPtr b = block_at(c.fen);
    Move m = generated(b.get(), c.move);
    if (!m) continue;
    EXPECT_EQ(is_illegal_move(b.get(), m), c.illegal) << c.fen << " " << c.move;
    EXPECT_EQ(!leaves_king_safe(b.get(), m), c.illegal) << c.fen << " " << c.move << " (oracle)";
  }
  // Every move of a pinned knight is illegal.
  BlockPtr b = block_at("4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1");
  EXPECT_EQ(pin_direction(b.get(), E2, WHITE), 16);
  int knight_moves = 0;
  for (Move m : pseudo_moves(b.get()))
    if (move_piece(m) == WKNIGHT) {
      knight_moves++;
      EXPECT_TRUE(is_illegal_move(b.get(), m)) << coord(m);
    }
  EXPECT_EQ(knight_moves, 6);
}

struct ValidCase {
  const char* fen;
  Move move;
  bool valid;
};

TEST_F(LegalityTest, IsValidMove) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* open = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const ValidCase cases[] = {
      {start, make_move_word(G1, F3, WKNIGHT), true},
      {"rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 1", make_move_word(G1, F3, WKNIGHT), false},
      {start, make_move_word(E2, E4, WPAWN), true},
      {"rnbqkbnr/ppppppp1/8/8/8/4n3/PPPPPPPP/RNBQKBNR w KQkq - 0 1", make_move_word(E2, E4, WPAWN), false},
      {start, make_move_word(E2, E5, WPAWN), false},
      {start, make_move_word(E2, D3, WPAWN), false},               // a push sideways
      {start, make_move_word(G8, F6, BKNIGHT), false},             // not the side to move
      {start, make_move_word(G1, F3, WBISHOP), false},             // not the man on the square
      {start, make_move_word(F1, C4, WBISHOP), false},             // blocked slider
      {start, make_move_word(G1, G1, WKNIGHT), false},
      {start, make_move_word(G1, 0x08, WKNIGHT), false},           // off the board
      {start, make_move_word(G1, F3, WKNIGHT) | (13u << 20), false},
      {start, make_move_word(G1, F3, WKNIGHT) | (13u << 24), false},
      {start, make_move_word(G1, E2, WKNIGHT), false},             // own man on the target
      // Captures: the stored code must be the one on the square.
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", make_move_word(E4, D5, WPAWN, BPAWN), true},
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", make_move_word(E4, D5, WPAWN, BPAWN), false},
      {"4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", make_move_word(E4, E5, WPAWN, BPAWN), false},
      {"4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", make_move_word(D1, D5, WROOK, BKNIGHT), true},
      {"4k3/8/8/3n4/8/3P4/8/3RK3 w - - 0 1", make_move_word(D1, D5, WROOK, BKNIGHT), false},
      {"4k3/8/8/3n4/8/8/8/2R1K3 w - - 0 1", make_move_word(C1, D5, WROOK, BKNIGHT), false},
      // En passant needs the square and the pawn behind it.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 0x10C60000u | E5 | (D6 << 8), true},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 0x10C60000u | E5 | (D6 << 8), false},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - f6 0 1", 0x10C60000u | E5 | (D6 << 8), false},
      // Castling: the right, empty squares, no attack on e1 or the crossed squares.
      {open, CASTLE_WK, true},
      {open, CASTLE_WQ, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", CASTLE_WK, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", CASTLE_WQ, false},
      {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", CASTLE_WK, false},
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", CASTLE_WQ, false},
      {"r3k2r/4r3/8/8/8/8/8/R3K2R w KQkq - 0 1", CASTLE_WK, false},  // in check
      {"r3k2r/5r2/8/8/8/8/8/R3K2R w KQkq - 0 1", CASTLE_WK, false},  // f1 attacked
      {"r3k2r/1r6/8/8/8/8/8/R3K2R w KQkq - 0 1", CASTLE_WQ, true},   // b1 may be attacked
      {"r3k2r/2r5/8/8/8/8/8/R3K2R w KQkq - 0 1", CASTLE_WQ, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", CASTLE_BK, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", CASTLE_BQ, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", CASTLE_WK, false},
      {"r3k2r/8/8/8/8/8/8/R3K1R1 b KQkq - 0 1", CASTLE_BK, false},  // g8 attacked
      // A flagged king word that is no castling move.
      {open, CASTLE_FLAG | make_move_word(E1, F1, WKING), false},
  };
  for (const ValidCase& c : cases) {
    BlockPtr b = block_at(c.fen);
    EXPECT_EQ(is_valid_move(b.get(), c.move), c.valid) << c.fen << " " << coord(c.move);
  }
}

struct PassedCase {
  const char* fen;
  const char* move;
  int modes[3];
};

TEST_F(LegalityTest, IsPassedPush) {
  const PassedCase cases[] = {
      {"k7/8/4P3/8/8/8/8/4K3 w - - 0 1", "e6e7", {2, 2, 2}},
      {"k7/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", {0, 1, 1}},
      {"k7/8/8/8/8/4P3/8/4K3 w - - 0 1", "e3e4", {0, 0, 1}},
      {"k7/3p4/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", {0, 0, 0}},
      {"k7/5p2/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", {0, 0, 0}},
      {"k7/8/8/8/4P3/3p4/8/4K3 w - - 0 1", "e4e5", {0, 1, 1}},  // pawns behind do not count
      {"k7/8/8/8/P6p/8/8/4K3 w - - 0 1", "a4a5", {0, 1, 1}},    // edge files read guard cells
      {"k7/1p6/8/P7/8/8/8/4K3 w - - 0 1", "a5a6", {0, 0, 0}},
      {"2k5/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", {0, 0, 0}},
      {"4k3/8/8/8/8/4p3/8/K7 b - - 0 1", "e3e2", {2, 2, 2}},
      {"4k3/8/8/4p3/8/8/8/K7 b - - 0 1", "e5e4", {0, 1, 1}},
      {"4k3/8/4p3/8/8/8/8/K7 b - - 0 1", "e6e5", {0, 0, 1}},
      {"4k3/8/8/4p3/8/8/3P4/K7 b - - 0 1", "e5e4", {0, 0, 0}},
      {"4k3/8/8/7p/8/8/P7/K7 b - - 0 1", "h5h4", {0, 1, 1}},
      {"4k3/8/8/8/8/8/p7/7K b - - 0 1", "a2a1q", {0, 0, 0}},
  };
  for (const PassedCase& c : cases) {
    BlockPtr b = block_at(c.fen);
    Move m = generated(b.get(), c.move);
    if (!m) continue;
    make_move(b.get(), m);
    for (int mode = 0; mode < 3; mode++)
      EXPECT_EQ(is_passed_push(b.get(), m, mode), c.modes[mode]) << c.fen << " " << c.move << " mode " << mode;
  }
}

// ---------------------------------------------------------------------------
// The oracle.

struct Rng {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(s >> 33);
  }
};

// Positions built to exercise pins, double and discovered checks, en passant
// with its discoveries, promotions and castling; each is visited with its
// children and grandchildren.
const char* const SPECIAL_FENS[] = {
    "8/8/4k3/3pP3/2B5/8/8/4R2K w - d6 0 1",   // exd6 opens two lines at once
    "7k/8/8/K2pP2r/8/8/8/8 w - d6 0 1",
    "b6k/8/8/3pP3/8/8/6K1/8 w - d6 0 1",
    "5b1k/8/8/3pP3/8/K7/8/8 w - d6 0 1",      // en passant blocks a check
    "4k3/3p4/8/2P1P3/4K3/8/8/8 b - - 0 1",     // d7d5 checks; both take en passant
    "b3k3/8/8/2PpP3/4K3/8/8/8 w - d6 0 1",     // the checking pawn also shields the king
    "4r2k/8/8/2PpP3/4K3/8/8/8 w - d6 0 1",     // e5 may not leave the file to take it
    "4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1",        // knight jumps give double checks
    "4k3/8/8/8/8/8/4B3/4R1K1 w - - 0 1",
    "7k/8/8/4N3/8/8/8/Q5K1 w - - 0 1",
    "1k6/8/8/3p4/8/8/1N6/1R4K1 w - - 0 1",
    "3qk3/8/8/8/3B4/8/8/3QK3 w - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/8/KPp4r/8/8/8/7k w - c6 0 1",
    "3rk3/8/8/2pP4/8/8/3K4/8 w - c6 0 1",      // the capturing pawn pinned on its file
    "8/8/8/8/R3pP1k/8/8/4K3 b - f3 0 1",
    "8/k7/8/8/3pP3/8/8/4K1B1 b - e3 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
    "8/3k4/8/8/3Q4/8/3K4/8 b - - 0 1",
};

template <typename Visit>
void visit_tree(SearchBlock* b, int depth, Visit& visit) {
  visit(b);
  if (depth == 0) return;
  Move moves[MAX_MOVES];
  int n = gen_legal_moves(b, moves);
  for (int i = 0; i < n; i++) {
    make_move(b, moves[i]);
    visit_tree(b, depth - 1, visit);
    unmake_move(b);
  }
}

template <typename Visit>
void for_each_oracle_position(Visit visit) {
  for (const char* fen : SPECIAL_FENS) {
    BlockPtr b = block_at(fen);
    visit_tree(b.get(), 2, visit);
  }
  std::ifstream in(std::string(KELVARO_TEST_DATA) + "/perft_standard.epd");
  std::string line;
  Rng rng{987654321};
  while (std::getline(in, line)) {
    size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    BlockPtr b = block_at(line.substr(0, semi).c_str());
    visit(b.get());
    for (int p = 0; p < 60; p++) {
      Move moves[MAX_MOVES];
      int n = gen_legal_moves(b.get(), moves);
      if (n == 0) break;
      make_move(b.get(), moves[rng.next() % n]);
      visit(b.get());
    }
  }
}

TEST_F(LegalityTest, LegalMovesMatchTheOracle) {
  int positions = 0, in_check_count = 0, double_checks = 0, ep_positions = 0;
  auto visit = [&](SearchBlock* b) {
    positions++;
    std::string fen = fen_of(b);
    int king_sq = b->piece_list[king_code(b->player)]->sq;
    bool check = in_check(b);
    // The check recorded by the last move (or at set-up) is the real one.
    ASSERT_EQ(check, is_attacked(b, b->opponent, king_sq)) << fen;
    if (b->ep_square) ep_positions++;

    std::vector<Move> pseudo = pseudo_moves(b);
    std::set<Move> pseudo_set(pseudo.begin(), pseudo.end());
    EXPECT_EQ(pseudo_set.size(), pseudo.size()) << "duplicate move in " << fen;
    std::set<Move> oracle;
    for (Move m : pseudo)
      if (leaves_king_safe(b, m)) oracle.insert(m);

    std::set<Move> found;
    if (check) {
      in_check_count++;
      if (b->hist_stack[b->hist_ply - 1].checks >= CHECK_DIRECT + CHECK_DISCOVERED) double_checks++;
      b->cur_ply_rec->move_count = 0;
      gen_evasions(b);
      std::vector<Move> ev(b->cur_ply_rec->moves, b->cur_ply_rec->moves + b->cur_ply_rec->move_count);
      found.insert(ev.begin(), ev.end());
      EXPECT_EQ(found.size(), ev.size()) << "duplicate evasion in " << fen;
    } else {
      for (Move m : pseudo)
        if (!is_illegal_move(b, m)) found.insert(m);
    }
    for (Move m : oracle) EXPECT_TRUE(found.count(m)) << coord(m) << " missing in " << fen;
    for (Move m : found) EXPECT_TRUE(oracle.count(m)) << coord(m) << " is illegal in " << fen;

    Move legal[MAX_MOVES];
    int n = gen_legal_moves(b, legal);
    EXPECT_EQ(std::set<Move>(legal, legal + n), oracle) << fen;
    EXPECT_EQ(fen_of(b), fen) << "the tests must leave the position alone";
  };
  for_each_oracle_position(visit);
  EXPECT_GT(positions, 8000);
  EXPECT_GT(in_check_count, 300);
  EXPECT_GT(double_checks, 5);
  EXPECT_GT(ep_positions, 50);
}

// A stored move fits a position exactly when the generators would produce
// it there: every generated move is valid, and words taken from other
// positions are valid exactly when they are in this position's list.
TEST_F(LegalityTest, ValidMovesAreTheGeneratedMoves) {
  std::vector<Move> pool;
  std::set<Move> in_pool;
  Rng rng{42};
  int positions = 0, accepted_foreign = 0;
  auto visit = [&](SearchBlock* b) {
    positions++;
    std::vector<Move> pseudo = pseudo_moves(b);
    std::set<Move> pseudo_set(pseudo.begin(), pseudo.end());
    std::string fen = fen_of(b);
    for (Move m : pseudo) EXPECT_TRUE(is_valid_move(b, m)) << coord(m) << " in " << fen;
    for (int i = 0; i < 60 && !pool.empty(); i++) {
      Move m = pool[rng.next() % pool.size()];
      bool valid = is_valid_move(b, m);
      EXPECT_EQ(valid, pseudo_set.count(m) != 0) << coord(m) << " (" << std::hex << m << ") in " << fen;
      if (valid) accepted_foreign++;
    }
    for (Move m : pseudo)
      if (pool.size() < 20000 && in_pool.insert(m).second) pool.push_back(m);
  };
  for_each_oracle_position(visit);
  EXPECT_GT(positions, 8000);
  EXPECT_GT(accepted_foreign, 1000);
}

}  // namespace
