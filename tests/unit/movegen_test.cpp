// movegen_test.cpp - the move generators: the fixed append order of captures,
// quiet moves, evasions and quiet checks on hand-made positions; castling
// conditions; the MAX_MOVES bound; quiet checks against every quiet move that
// checks; move-tree counts against the published reference figures; and a
// file-driven tree count used by bench/perft_crosscheck.sh.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "board/position.h"
#include "test_blocks.h"

namespace {

typedef void (*Generator)(SearchBlock*);

std::vector<Move> words_of(SearchBlock* b, Generator gen) {
  b->cur_ply_rec->move_count = 0;
  gen(b);
  return std::vector<Move>(b->cur_ply_rec->moves, b->cur_ply_rec->moves + b->cur_ply_rec->move_count);
}

std::vector<std::string> texts_of(SearchBlock* b, Generator gen) {
  std::vector<std::string> out;
  for (Move m : words_of(b, gen)) out.push_back(coord(m));
  return out;
}

// Finds a generated move by its text; fails the test when there is none.
Move find_move(SearchBlock* b, const std::string& text) {
  Move out[MAX_MOVES];
  int n = gen_legal_moves(b, out);
  for (int i = 0; i < n; i++)
    if (coord(out[i]) == text) return out[i];
  ADD_FAILURE() << "no legal move " << text;
  return 0;
}

class MovegenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_attack_tables(); }
};

typedef std::vector<std::string> Texts;

// ---------------------------------------------------------------------------
// Captures and quiet moves

TEST_F(MovegenTest, StartPositionQuietOrder) {
  BlockPtr b = block_at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_TRUE(texts_of(b.get(), gen_captures).empty());
  Texts expected = {"g1h3", "g1f3", "b1c3", "b1a3", "h2h3", "h2h4", "g2g3", "g2g4", "f2f3", "f2f4",
                    "e2e3", "e2e4", "d2d3", "d2d4", "c2c3", "c2c4", "b2b3", "b2b4", "a2a3", "a2a4"};
  EXPECT_EQ(texts_of(b.get(), gen_quiet_moves), expected);
  // Black's reply list in the same order, from the black lists.
  make_move(b.get(), find_move(b.get(), "e2e4"));
  Texts black = {"g8f6", "g8h6", "b8a6", "b8c6", "h7h6", "h7h5", "g7g6", "g7g5", "f7f6", "f7f5",
                 "e7e6", "e7e5", "d7d6", "d7d5", "c7c6", "c7c5", "b7b6", "b7b5", "a7a6", "a7a5"};
  EXPECT_EQ(texts_of(b.get(), gen_quiet_moves), black);
}

TEST_F(MovegenTest, PromotionOrder) {
  BlockPtr b = block_at("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  Texts captures = {"b7a8q", "b7a8n", "b7a8r", "b7a8b", "b7c8q", "b7c8n", "b7c8r", "b7c8b", "b7b8q"};
  EXPECT_EQ(texts_of(b.get(), gen_captures), captures);
  std::vector<Move> words = words_of(b.get(), gen_captures);
  EXPECT_EQ(words[0], make_move_word(B7, A8, WPAWN, BROOK, WQUEEN));
  EXPECT_EQ(words[8], make_move_word(B7, B8, WPAWN, EMPTY, WQUEEN));
  Texts pawn_quiet;
  for (Move m : words_of(b.get(), gen_quiet_moves))
    if (move_piece(m) == WPAWN) pawn_quiet.push_back(coord(m));
  EXPECT_EQ(pawn_quiet, (Texts{"b7b8n", "b7b8r", "b7b8b"}));

  // Black mirrors it, capturing towards the h-file first.
  BlockPtr k = block_at("4k3/8/8/8/8/8/1p6/R1N1K3 b - - 0 1");
  Texts black = {"b2c1q", "b2c1n", "b2c1r", "b2c1b", "b2a1q", "b2a1n", "b2a1r", "b2a1b", "b2b1q"};
  EXPECT_EQ(texts_of(k.get(), gen_captures), black);
}

TEST_F(MovegenTest, EnPassantOrderAndWords) {
  BlockPtr w = block_at("4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1");
  std::vector<Move> wm = words_of(w.get(), gen_captures);
  ASSERT_EQ(wm.size(), 2u);
  EXPECT_EQ(wm[0], 0x10C60000u | D5 | (E6 << 8));
  EXPECT_EQ(wm[1], 0x10C60000u | F5 | (E6 << 8));

  BlockPtr bl = block_at("4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1");
  std::vector<Move> bm = words_of(bl.get(), gen_captures);
  ASSERT_EQ(bm.size(), 2u);
  EXPECT_EQ(bm[0], 0x106C0000u | F4 | (E3 << 8));
  EXPECT_EQ(bm[1], 0x106C0000u | D4 | (E3 << 8));
}

TEST_F(MovegenTest, CaptureKindOrder) {
  // Pawn captures towards the a-file, then towards the h-file, queen pushes,
  // knights, bishops, rooks, queens, king; each step lowest target first.
  BlockPtr b = block_at("3r1k2/2P5/8/2p1p3/Q2P4/pn2pr1R/2N1K3/8 w - - 0 1");
  Texts expected = {"d4c5",  "d4e5", "c7d8q", "c7d8n", "c7d8r", "c7d8b", "c7c8q", "c2a3",
                    "c2e3",  "h3f3", "a4a3",  "a4b3",  "e2e3",  "e2f3"};
  EXPECT_EQ(texts_of(b.get(), gen_captures), expected);
  std::vector<Move> words = words_of(b.get(), gen_captures);
  EXPECT_EQ(words[9], make_move_word(H3, F3, WROOK, BROOK));
  EXPECT_EQ(words[11], make_move_word(A4, B3, WQUEEN, BKNIGHT));
}

struct CastleCase {
  const char* fen;
  Texts castles;
};

TEST_F(MovegenTest, CastlingConditions) {
  const CastleCase cases[] = {
      {"8/8/k7/8/8/8/P7/R3K2R w KQ - 0 1", {"e1g1", "e1c1"}},
      {"1r6/8/k7/8/8/8/P7/R3K2R w KQ - 0 1", {"e1g1", "e1c1"}},  // b1 attacked
      {"2r5/8/k7/8/8/8/P7/R3K2R w KQ - 0 1", {"e1g1"}},          // c1 attacked
      {"3r4/8/k7/8/8/8/P7/R3K2R w KQ - 0 1", {"e1g1"}},          // d1 attacked
      {"4r3/8/k7/8/8/8/P7/R3K2R w KQ - 0 1", {}},                // in check
      {"5r2/8/k7/8/8/8/P7/R3K2R w KQ - 0 1", {"e1c1"}},          // f1 attacked
      {"6r1/8/k7/8/8/8/P7/R3K2R w KQ - 0 1", {"e1c1"}},          // g1 attacked
      {"7r/8/k7/8/8/8/P7/R3K2R w KQ - 0 1", {"e1g1", "e1c1"}},   // only the rook attacked
      {"8/8/k7/8/8/8/P7/RN2K2R w KQ - 0 1", {"e1g1"}},           // b1 occupied
      {"8/k7/8/8/8/8/P7/R3KB1R w KQ - 0 1", {"e1c1"}},           // f1 occupied
      {"8/8/k7/8/8/8/P7/R3K2R w K - 0 1", {"e1g1"}},
      {"8/8/k7/8/8/8/P7/R3K2R w Q - 0 1", {"e1c1"}},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", {"e8g8", "e8c8"}},
      {"r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1", {"e8g8"}},
      {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", {"e8g8", "e8c8"}},
      {"r3k2r/8/8/8/8/8/8/5RK1 b kq - 0 1", {"e8c8"}},
      // A right whose rook is gone is dropped at set-up: never a castling move.
      {"4k3/8/8/8/8/8/8/4K3 w KQ - 0 1", {}},
      {"4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1", {}},
  };
  for (const CastleCase& c : cases) {
    BlockPtr b = block_at(c.fen);
    Texts got;
    std::vector<Move> words;
    for (Move m : words_of(b.get(), gen_quiet_moves))
      if (m & CASTLE_FLAG) {
        got.push_back(coord(m));
        words.push_back(m);
      }
    EXPECT_EQ(got, c.castles) << c.fen;
    for (Move m : words)
      EXPECT_TRUE(m == CASTLE_WK || m == CASTLE_WQ || m == CASTLE_BK || m == CASTLE_BQ) << c.fen;
    // Castling leads the quiet list.
    std::vector<Move> all = words_of(b.get(), gen_quiet_moves);
    for (size_t i = 0; i < words.size(); i++) EXPECT_EQ(all[i], words[i]) << c.fen;
  }
}

TEST_F(MovegenTest, PawnPushesAndPseudoLegalKingSteps) {
  struct Case {
    const char* fen;
    Texts pawn_moves;
  } cases[] = {
      {"4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1", {"e2e3"}},
      {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", {}},
      {"4k3/4p3/8/4P3/8/8/8/4K3 b - - 0 1", {"e7e6"}},
      {"4k3/4p3/4P3/8/8/8/8/4K3 b - - 0 1", {}},
      {"4k3/8/8/8/8/8/P6P/4K3 w - - 0 1", {"h2h3", "h2h4", "a2a3", "a2a4"}},
      {"4k3/8/8/8/8/P7/8/4K3 w - - 0 1", {"a3a4"}},
  };
  for (const auto& c : cases) {
    BlockPtr b = block_at(c.fen);
    Texts got;
    for (Move m : words_of(b.get(), gen_quiet_moves))
      if (piece_kind[move_piece(m)] == PAWN) got.push_back(coord(m));
    EXPECT_EQ(got, c.pawn_moves) << c.fen;
  }
  // Every free step of the king is listed, attacked or not.
  BlockPtr b = block_at("4k3/8/8/8/8/8/3r4/4K3 w - - 0 1");
  EXPECT_EQ(texts_of(b.get(), gen_quiet_moves), (Texts{"e1f2", "e1e2", "e1f1", "e1d1"}));
  EXPECT_EQ(texts_of(b.get(), gen_captures), (Texts{"e1d2"}));
}

TEST_F(MovegenTest, SliderRayOrder) {
  BlockPtr b = block_at("k7/8/8/8/3Q4/8/8/7K w - - 0 1");
  Texts got = texts_of(b.get(), gen_quiet_moves);
  Texts queen(got.begin(), got.begin() + 27);
  Texts expected = {"d4e5", "d4f6", "d4g7", "d4h8", "d4c3", "d4b2", "d4a1", "d4c5", "d4b6",
                    "d4a7", "d4e3", "d4f2", "d4g1", "d4d5", "d4d6", "d4d7", "d4d8", "d4d3",
                    "d4d2", "d4d1", "d4e4", "d4f4", "d4g4", "d4h4", "d4c4", "d4b4", "d4a4"};
  EXPECT_EQ(queen, expected);
}

// A position with more pseudo-legal moves than a list holds (a frame of
// queens, set up directly: a FEN may not hold it): the generators stop at
// MAX_MOVES and write nothing beyond the list.
TEST_F(MovegenTest, ListsNeverPassTheBound) {
  BlockPtr b = block_at("7k/8/8/8/8/8/8/K7 w - - 0 1");
  const char* rows[8] = {"QQQQQQQk", "Q......Q", "Q......Q", "Q......Q",
                         "Q......Q", "Q......Q", "QQ.....Q", "KQQQQQQQ"};
  for (int r = 0; r < 8; r++)
    for (int f = 0; f < 8; f++) {
      char c = rows[7 - r][f];
      b->board[r * 16 + f] = c == 'Q' ? WQUEEN : c == 'K' ? WKING : c == 'k' ? BKING : EMPTY;
    }
  init_position_state(b.get());
  write_setup_record(b.get());
  // Counted from the tables: the queens alone have more moves than fit.
  int queen_moves = 0;
  for (const PieceListNode* n = b->piece_list[WQUEEN]; n; n = n->next)
    queen_moves += __builtin_popcountll(queen_attacks_of(sq64_of(n->sq), b->occupied) & ~b->pieces_bb[WHITE]);
  ASSERT_GT(queen_moves, MAX_MOVES);

  PlyRecord* rec = b->cur_ply_rec;
  const Generator gens[] = {gen_captures, gen_quiet_moves, gen_quiet_checks, gen_all_moves};
  for (Generator g : gens) {
    for (int start : {0, 200, (int)MAX_MOVES - 1, (int)MAX_MOVES}) {
      for (int i = 0; i < 4; i++) rec->scores[i] = 0x5A5A5A5A;
      rec->move_count = start;
      g(b.get());
      EXPECT_LE(rec->move_count, MAX_MOVES);
      for (int i = 0; i < 4; i++) EXPECT_EQ(rec->scores[i], 0x5A5A5A5A);
    }
  }
  rec->move_count = 0;
  gen_quiet_moves(b.get());
  EXPECT_EQ(rec->move_count, MAX_MOVES);
}

TEST_F(MovegenTest, LegalMovesKeepOnlySafeMovesInOrder) {
  // Pinned knight, king steps into attack: only the safe ones survive, in
  // generation order, and the position is untouched.
  BlockPtr b = block_at("4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1");
  char before[FEN_BUFFER_SIZE * 2], after[FEN_BUFFER_SIZE * 2];
  get_fen(b.get(), before);
  Move out[MAX_MOVES];
  int n = gen_legal_moves(b.get(), out);
  Texts got;
  for (int i = 0; i < n; i++) got.push_back(coord(out[i]));
  EXPECT_EQ(got, (Texts{"e1f2", "e1d2", "e1f1", "e1d1"}));
  get_fen(b.get(), after);
  EXPECT_STREQ(before, after);
  // The output may be the ply record's own list.
  n = gen_legal_moves(b.get(), b->cur_ply_rec->moves);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(coord(b->cur_ply_rec->moves[3]), "e1d1");
}

// ---------------------------------------------------------------------------
// Check evasions

struct EvasionCase {
  const char* fen;
  const char* move;  // made first to give the check, or null
  Texts expected;
};

TEST_F(MovegenTest, EvasionOrder) {
  const EvasionCase cases[] = {
      // King steps, then for each man its interpositions from the king out, then its capture.
      {"4r2k/8/8/1B6/8/8/8/2N1K3 w - - 0 1", nullptr,
       {"e1f2", "e1d2", "e1f1", "e1d1", "c1e2", "b5e2", "b5e8"}},
      // The step along the check line away from the rook is left out.
      {"4r2k/8/8/8/8/8/4K3/8 w - - 0 1", nullptr, {"e2f3", "e2d1", "e2d3", "e2f1", "e2f2", "e2d2"}},
      // Double check (knight and discovered rook): king moves only, and not e7-e8.
      {"8/4k2b/8/8/8/4N3/8/K3R3 w - - 0 1", "e3f5", {"e7f8", "e7d8", "e7f6", "e7f7", "e7d7"}},
      {"8/4k2b/8/5N2/8/8/8/K3R3 b - - 0 1", nullptr, {"e7f8", "e7d8", "e7f6", "e7f7", "e7d7"}},
      // A checking double step: both en-passant captures, from ep - 17 first.
      {"4k3/3p4/8/2P1P3/4K3/8/8/8 b - - 0 1", "d7d5",
       {"e4f5", "e4d3", "e4d5", "e4f3", "e4e3", "e4f4", "e4d4", "c5d6", "e5d6"}},
      // Interposition on the last rank as four promotions.
      {"r6K/2P5/8/8/8/8/8/k7 w - - 0 1", nullptr, {"h8g7", "h8h7", "c7c8q", "c7c8n", "c7c8r", "c7c8b"}},
      // A knight check answered by a pawn capture, no interpositions.
      {"4k3/8/8/8/8/3n4/2P5/4K3 w - - 0 1", nullptr, {"e1d2", "e1e2", "e1f1", "e1d1", "c2d3"}},
      // The king takes an unprotected queen, not a protected one (mate).
      {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", nullptr, {"e1e2"}},
      {"4k3/8/8/8/8/3p4/4q3/4K3 w - - 0 1", nullptr, {}},
      // A pinned bishop never moves; the knight blocks, then takes.
      {"k7/8/7b/8/8/6N1/3B4/2K4r w - - 0 1", nullptr, {"c1b2", "c1c2", "g3f1", "g3h1"}},
      // Pawn interpositions: single and double steps; the pinned pawn stays.
      {"7k/8/8/8/K6r/1P2P3/6P1/3b4 w - - 0 1", nullptr, {"a4b5", "a4a5", "a4a3", "e3e4", "g2g4"}},
      // Promotions by interposing push, then by capturing the checker.
      {"r6K/1P6/8/8/8/8/8/k7 w - - 0 1", nullptr,
       {"h8g7", "h8h7", "b7b8q", "b7b8n", "b7b8r", "b7b8b", "b7a8q", "b7a8n", "b7a8r", "b7a8b"}},
      // Black takes the checker from c + 17 first.
      {"4k3/2p1p3/3N4/8/8/8/8/4K3 b - - 0 1", nullptr, {"e8d7", "e8f8", "e8d8", "e7d6", "c7d6"}},
  };
  for (const EvasionCase& c : cases) {
    BlockPtr b = block_at(c.fen);
    if (c.move) make_move(b.get(), find_move(b.get(), c.move));
    ASSERT_TRUE(in_check(b.get())) << c.fen;
    EXPECT_EQ(texts_of(b.get(), gen_evasions), c.expected) << c.fen;
  }
}

TEST_F(MovegenTest, EvasionWords) {
  BlockPtr b = block_at("4k3/3p4/8/2P1P3/4K3/8/8/8 b - - 0 1");
  make_move(b.get(), find_move(b.get(), "d7d5"));
  std::vector<Move> w = words_of(b.get(), gen_evasions);
  ASSERT_EQ(w.size(), 9u);
  EXPECT_EQ(w[2], make_move_word(E4, D5, WKING, BPAWN));
  EXPECT_EQ(w[7], 0x10C60000u | C5 | (D6 << 8));
  EXPECT_EQ(w[8], 0x10C60000u | E5 | (D6 << 8));
  // Appends behind what the list already holds.
  b->cur_ply_rec->move_count = 3;
  gen_evasions(b.get());
  EXPECT_EQ(b->cur_ply_rec->move_count, 12);
  EXPECT_EQ(b->cur_ply_rec->moves[3], w[0]);
}

// ---------------------------------------------------------------------------
// Quiet checks

struct QuietCheckCase {
  const char* fen;
  Texts expected;
};

TEST_F(MovegenTest, QuietCheckOrder) {
  const QuietCheckCase cases[] = {
      {"8/8/4k3/8/3P1P2/8/8/4K3 w - - 0 1", {"f4f5", "d4d5"}},
      {"8/8/8/4k3/8/8/3P1P2/4K3 w - - 0 1", {"f2f4", "d2d4"}},
      {"4k3/8/8/3p1p2/8/4K3/8/8 b - - 0 1", {"d5d4", "f5f4"}},
      {"4k3/3p1p2/8/8/4K3/8/8/8 b - - 0 1", {"d7d5", "f7f5"}},
      // A screening knight checks with every jump; a free one only onto checking squares.
      {"4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", {"e4g5", "e4c3", "e4f6", "e4d2", "e4c5", "e4g3", "e4f2", "e4d6"}},
      {"4k3/8/8/8/4N3/8/8/K7 w - - 0 1", {"e4f6", "e4d6"}},
      {"3k4/8/8/8/3B4/8/8/K2Q4 w - - 0 1",
       {"d4e5", "d4f6", "d4g7", "d4h8", "d4c3", "d4b2", "d4c5", "d4b6", "d4a7", "d4e3", "d4f2", "d4g1"}},
      {"4k3/8/8/8/8/8/P7/R6K w - - 0 1", {"a1e1"}},
      {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", {"e2f3", "e2d1", "e2d3", "e2f1", "e2f2", "e2d2"}},
      // A push onto the last rank is never one, though it would uncover a check.
      {"8/R1P3k1/8/8/8/8/8/K7 w - - 0 1", {}},
      // A pawn uncovering a diagonal: the push and the double push.
      {"7k/8/8/8/8/8/1P2P3/B3K3 w - - 0 1", {"b2b3", "b2b4"}},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", {}},
  };
  for (const QuietCheckCase& c : cases) {
    BlockPtr b = block_at(c.fen);
    EXPECT_EQ(texts_of(b.get(), gen_quiet_checks), c.expected) << c.fen;
  }
  // Nothing to add leaves the count alone.
  BlockPtr b = block_at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  b->cur_ply_rec->move_count = 5;
  gen_quiet_checks(b.get());
  EXPECT_EQ(b->cur_ply_rec->move_count, 5);
}

// ---------------------------------------------------------------------------
// Positions reached by seeded random play from the reference positions.

struct Rng {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(s >> 33);
  }
};

std::vector<std::string> reference_fens() {
  std::vector<std::string> out;
  std::ifstream in(std::string(KELVARO_TEST_DATA) + "/perft_standard.epd");
  std::string line;
  while (std::getline(in, line)) {
    size_t semi = line.find(';');
    if (semi != std::string::npos) out.push_back(line.substr(0, semi));
  }
  return out;
}

// Calls visit(b) on each reference position and on `plies` positions of one
// random game from each.
template <typename Visit>
void for_each_sample_position(int plies, Visit visit) {
  std::vector<std::string> fens = reference_fens();
  ASSERT_GT(fens.size(), 100u);
  Rng rng{12345};
  for (const std::string& fen : fens) {
    BlockPtr b = block_at(fen.c_str());
    visit(b.get());
    for (int p = 0; p < plies; p++) {
      Move out[MAX_MOVES];
      int n = gen_legal_moves(b.get(), out);
      if (n == 0) break;
      make_move(b.get(), out[rng.next() % n]);
      visit(b.get());
    }
  }
}

bool gives_check_after(SearchBlock* b, Move m) {
  make_move(b, m);
  bool check = is_attacked(b, b->opponent, b->piece_list[king_code(b->player)]->sq);
  unmake_move(b);
  return check;
}

TEST_F(MovegenTest, QuietChecksAreTheCheckingQuietMoves) {
  int positions = 0, checks = 0;
  for_each_sample_position(40, [&](SearchBlock* b) {
    positions++;
    std::vector<Move> quiet = words_of(b, gen_quiet_moves);
    std::vector<Move> qc = words_of(b, gen_quiet_checks);
    std::set<Move> qc_set(qc.begin(), qc.end());
    std::set<Move> quiet_set(quiet.begin(), quiet.end());
    char fen[256];
    get_fen(b, fen);
    EXPECT_EQ(qc_set.size(), qc.size()) << "duplicate quiet check in " << fen;
    int k = b->piece_list[king_code(b->opponent)]->sq;
    for (Move m : qc) {
      EXPECT_TRUE(quiet_set.count(m)) << coord(m) << " is no quiet move in " << fen;
      EXPECT_FALSE(m & CASTLE_FLAG) << fen;
      EXPECT_EQ(move_promotion(m), 0) << fen;
      if (!gives_check_after(b, m)) {
        // Only a pawn pushing along its file away from the king may miss.
        bool along_file = piece_kind[move_piece(m)] == PAWN && file_of(move_from(m)) == file_of(k) &&
                          (b->player == WHITE ? rank_of(k) < rank_of(move_from(m))
                                              : rank_of(k) > rank_of(move_from(m)));
        EXPECT_TRUE(along_file) << coord(m) << " gives no check in " << fen;
      }
    }
    for (Move m : quiet) {
      if ((m & CASTLE_FLAG) || move_promotion(m)) continue;
      // A king step next to the other king is no check, only an illegal move.
      bool beside_king = piece_kind[move_piece(m)] == KING && (attacker_kinds[k - move_to(m)] & 1);
      if (!beside_king && gives_check_after(b, m)) {
        checks++;
        EXPECT_TRUE(qc_set.count(m)) << coord(m) << " checks but is missing in " << fen;
      }
    }
  });
  EXPECT_GT(positions, 3000);
  EXPECT_GT(checks, 1000);
}

// ---------------------------------------------------------------------------
// Move-tree counts: generators, legality tests, make and unmake together.

uint64_t tree_count(SearchBlock* b, int depth) {
  PlyRecord* rec = b->ply_stack + b->ply;
  b->cur_ply_rec = rec;
  rec->move_count = 0;
  bool check = in_check(b);
  if (check) gen_evasions(b);
  else gen_all_moves(b);
  uint64_t total = 0;
  for (int i = 0; i < rec->move_count; i++) {
    Move m = rec->moves[i];
    if (!check && is_illegal_move(b, m)) continue;
    if (depth == 1) {
      total++;
      continue;
    }
    make_move(b, m);
    b->ply++;
    total += tree_count(b, depth - 1);
    b->ply--;
    b->cur_ply_rec = rec;
    unmake_move(b);
  }
  return total;
}

struct PerftLine {
  std::string fen;
  std::vector<std::pair<int, uint64_t>> counts;  // (depth, count), shallowest first
};

std::vector<PerftLine> read_perft_file() {
  std::vector<PerftLine> out;
  std::ifstream in(std::string(KELVARO_TEST_DATA) + "/perft_standard.epd");
  std::string line;
  while (std::getline(in, line)) {
    size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    PerftLine p;
    p.fen = line.substr(0, semi);
    std::stringstream rest(line.substr(semi));
    std::string tag;
    uint64_t n;
    while (rest >> tag >> n) p.counts.push_back(std::make_pair(atoi(tag.c_str() + 2), n));
    out.push_back(p);
  }
  return out;
}

#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
const uint64_t PERFT_NODE_BUDGET = 20000000;
#else
const uint64_t PERFT_NODE_BUDGET = 1000000;
#endif

TEST_F(MovegenTest, TreeCountsMatchReferenceFigures) {
  std::vector<PerftLine> lines = read_perft_file();
  ASSERT_EQ(lines.size(), 128u);
  int checked = 0;
  for (const PerftLine& p : lines) {
    ASSERT_FALSE(p.counts.empty()) << p.fen;
    // The shallowest figure always, deeper ones while they fit the budget.
    for (size_t i = 0; i < p.counts.size(); i++) {
      if (i > 0 && p.counts[i].second > PERFT_NODE_BUDGET) break;
      BlockPtr b = block_at(p.fen.c_str());
      u64 key = b->hash_key;
      int depth = p.counts[i].first;
      EXPECT_EQ(tree_count(b.get(), depth), p.counts[i].second) << p.fen << " depth " << depth;
      EXPECT_EQ(b->ply, 0);
      EXPECT_EQ(b->hash_key, key) << p.fen;
      checked++;
    }
  }
  EXPECT_GT(checked, 300);
}

TEST_F(MovegenTest, StartPositionDepthFive) {
  BlockPtr b = block_at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(tree_count(b.get(), 5), 4865609u);
}

}  // namespace
