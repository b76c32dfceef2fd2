// eval_test.cpp - the static evaluation against hand-checked values: the
// material balance and draw scaling, the pawn structure, king shelter and
// storm, passed pawns and the race, the piece terms and the king attack,
// the whole evaluation's symmetry, and the pawn and evaluation hashes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "eval/eval_terms.h"
#include "eval/evaluation.h"
#include "eval/material.h"
#include "eval/passers.h"
#include "eval/pawns.h"
#include "search/records.h"
#include "test_blocks.h"

namespace {

// Every test starts from empty pawn and evaluation hashes.
class Eval : public testing::Test {
 protected:
  void SetUp() override {
    ensure_main_record();
    ThreadRecord* t = thread_records[0];
    memset(t->pawn_hash_tab, 0, sizeof(PawnHashEntry) * (pawn_hash_mask + 1));
    memset(t->eval_hash_tab, 0, sizeof(EvalHashEntry) * (eval_hash_mask + 1));
  }
};

struct PawnView {
  PawnRanks ranks[2];
};

PawnView pawn_view(const SearchBlock* b) {
  PawnView v;
  build_pawn_ranks(b->pawns_bb[WHITE], v.ranks[WHITE]);
  build_pawn_ranks(b->pawns_bb[BLACK], v.ranks[BLACK]);
  return v;
}

ScorePair pawns_of(SearchBlock* b, int white_attacks = 0, int black_attacks = 0) {
  PawnView v = pawn_view(b);
  ScorePair s;
  eval_pawns(&s, b, white_attacks, black_attacks, v.ranks[WHITE], v.ranks[BLACK]);
  return s;
}

// Byte f of the view holds file f, rank r at bit r, whatever else the board
// holds.
TEST(PawnRanks, EachFileOfAnyBoard) {
  uint64_t x = 0x9E3779B97F4A7C15ULL;
  for (int i = 0; i < 20000; i++) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const u64 pawns = i < 64 ? (u64)1 << i : x & (x >> 3);
    PawnRanks ranks;
    build_pawn_ranks(pawns, ranks);
    for (int f = 0; f < 8; f++) {
      int expected = 0;
      for (int r = 0; r < 8; r++) expected |= (int)((pawns >> (8 * r + f)) & 1) << r;
      ASSERT_EQ(ranks[f], expected) << std::hex << pawns << " file " << f;
    }
  }
}

// ---------------------------------------------------------------------------
// Material balance and draw scaling

struct MaterialCase {
  const char* name;
  const char* fen;
  int white_mg, white_eg, black_mg, black_eg;  // bonuses over the piece-square sums
  int white_scale, black_scale;
};

const MaterialCase material_cases[] = {
    // Two knights cannot mate, but the side a piece up (180) still drives
    // the bare king (500 - 10 * 7 for e1-e8).
    {"TwoKnightsAgainstBareKing", "4k3/8/8/8/8/8/8/3NKN2 w - -", 180, 180 + 430, 0, 0, 0, 0},
    // d = 3: 90/67, whatever the bishop's colour.
    {"BishopAndRookPawnWrongColour", "1k6/8/8/8/P7/8/8/2B1K3 w - -", 90, 67, 0, 0, 0, 0},
    {"BishopAndRookPawnRightColour", "1k6/8/8/8/P7/8/8/3BK3 w - -", 90, 67, 0, 0, 8, 0},
    // A defending pawn on g7 lets the king be driven from the corner; the
    // extra pawn of the pawn ending is worth 100.
    {"RookPawnsWithDefenderOnKnightFile", "7k/6p1/7P/7P/8/8/8/K7 w - -", 0, 100, 0, 0, 8, 2},
    {"BlackRookPawnKingInCorner", "7k/8/8/8/p7/8/8/K7 w - -", 0, 0, 0, 100, 0, 0},
    {"BlackRookPawnKingOnKnightFile", "k7/8/8/8/7p/8/6K1/8 w - -", 0, 0, 0, 100, 0, 0},
    {"BlackRookPawnWhitePawnOnKnightFile", "k7/8/8/8/7p/6P1/6K1/8 w - -", 0, 0, 0, 0, 2, 2},
    {"RookAgainstBishop", "4k3/8/8/8/8/8/8/R3K1b1 w - -", 45, 45, 0, 0, 1, 0},
    {"TwoBishopsAgainstKnight", "4k1n1/8/8/8/8/8/8/2B1KB2 w - -", 160, 137, 0, 0, 4, 0},
    {"RookPawnAgainstRookPawn", "r3k3/4p3/8/8/8/8/4P3/R3K3 w - -", 0, 0, 0, 0, 2, 2},
    {"KnightPawnAgainstKnightPawn", "n3k3/4p3/8/8/8/8/4P3/N3K3 w - -", 0, 0, 0, 0, 1, 1},
    {"OppositeBishopsOnePawnEach", "b3k3/4p3/8/8/8/8/4P3/B3K3 w - -", 0, 0, 0, 0, 0, 0},
    {"OppositeBishopsThreeAgainstTwo", "b3k3/3pp3/8/8/8/8/2PPP3/B3K3 w - -", 0, 0, 0, 0, 4, 8},
    {"OppositeBishopsAndRooks", "br2k3/3pp3/8/8/8/8/2PPP3/BR2K3 w - -", 0, 0, 0, 0, 6, 8},
    {"PawnEndingFiveAgainstFour", "4k3/pppp4/8/8/8/8/PPPPP3/4K3 w - -", 0, 100, 0, 0, 8, 8},
    // Mirror images: black gets what white got above.
    {"BlackTwoBishopsAgainstKnight", "2b1kb2/8/8/8/8/8/8/4K1N1 b - -", 0, 0, 160, 137, 0, 4},
    {"BlackQueenAgainstBareKing", "3qk3/8/8/8/8/8/8/K7 w - -", 0, 0, 180, 180 + 430, 0, 8},
};

class MaterialTable : public Eval, public testing::WithParamInterface<MaterialCase> {};

TEST_P(MaterialTable, BonusesAndScaleFactors) {
  const MaterialCase& c = GetParam();
  BlockPtr b = block_at(c.fen);
  ScorePair w, k;
  int ws = 8, bs = 8;
  eval_material(b.get(), &w, &k, &ws, &bs);
  EXPECT_EQ(sp_mg(w) - sp_mg(b->piece_square_sum[WHITE]), c.white_mg);
  EXPECT_EQ(sp_eg(w) - sp_eg(b->piece_square_sum[WHITE]), c.white_eg);
  EXPECT_EQ(sp_mg(k) - sp_mg(b->piece_square_sum[BLACK]), c.black_mg);
  EXPECT_EQ(sp_eg(k) - sp_eg(b->piece_square_sum[BLACK]), c.black_eg);
  EXPECT_EQ(ws, c.white_scale);
  EXPECT_EQ(bs, c.black_scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaterialTable, testing::ValuesIn(material_cases),
                         [](const testing::TestParamInfo<MaterialCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Pawn structure

struct PawnCase {
  const char* name;
  const char* fen;
  int mg, eg;  // white's view, middle game scaled by 12/16
  int white_passers, black_passers;
};

const PawnCase pawn_cases[] = {
    {"NoPawns", "4k3/8/8/8/8/8/8/4K3 w - -", 0, 0, 0x00, 0x00},
    // Three duos (6/12) and black's isolated open h-pawn (15/20), all passed.
    {"DuosAndPassers", "4k3/7p/8/8/8/8/PPP5/4K3 w - -", 15, 32, 0x07, 0x80},
    // c3 and e3 are backward on open files (12/8 each); d4, defended twice,
    // is not.
    {"DefendedTwiceIsNotBackward", "4k3/8/8/8/3P4/2P1P3/8/4K3 w - -", -18, -16, 0x1C, 0x00},
    // c2 and c3 pay doubled and isolated (-36/-40); black's c6 isolated
    // behind them gives back 10/10: -26 * 12 / 16 truncates to -19.
    {"DoubledIsolated", "4k3/8/2p5/8/8/2P5/2P5/4K3 w - -", -19, -30, 0x00, 0x00},
    // d4 is a candidate (23/3, 23/2), c4 and d4 a duo, c6 isolated.
    {"Candidate", "4k3/8/2p5/8/2PP4/8/8/4K3 w - -", 15, 29, 0x00, 0x00},
};

class PawnTable : public Eval, public testing::WithParamInterface<PawnCase> {};

TEST_P(PawnTable, ScoreAndPassedFiles) {
  const PawnCase& c = GetParam();
  BlockPtr b = block_at(c.fen);
  ScorePair s = pawns_of(b.get());
  EXPECT_EQ(sp_mg(s), c.mg);
  EXPECT_EQ(sp_eg(s), c.eg);
  EXPECT_EQ(b->pawn_record.passer_files[WHITE], c.white_passers);
  EXPECT_EQ(b->pawn_record.passer_files[BLACK], c.black_passers);

  // The colour-reversed position gives the negated score and swapped files.
  mirror_board(b.get());
  ScorePair m = pawns_of(b.get());
  EXPECT_EQ(sp_mg(m), -c.mg);
  EXPECT_EQ(sp_eg(m), -c.eg);
  EXPECT_EQ(b->pawn_record.passer_files[BLACK], c.white_passers);
  EXPECT_EQ(b->pawn_record.passer_files[WHITE], c.black_passers);
}

INSTANTIATE_TEST_SUITE_P(Cases, PawnTable, testing::ValuesIn(pawn_cases),
                         [](const testing::TestParamInfo<PawnCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// King shelter and pawn storm

struct ShelterCase {
  const char* name;
  const char* fen;
  int shelter;      // black's attack on the white king
  int attack_base;
};

const ShelterCase shelter_cases[] = {
    {"FullShieldSameWing", "6k1/5ppp/8/8/8/8/5PPP/6K1 w - -", -90, 0},
    {"StormFromTheOtherWing", "2k5/5ppp/8/8/8/8/5PPP/6K1 w - -", -66, 0},
    {"NoShieldOpenFiles", "k7/p7/8/8/8/8/P7/6K1 w - -", 80, 7},
    // 40 shield + 120 storm would be 160: held at the byte's 127. The three
    // pawns hit f2, g2, h2 next to the king.
    {"LargeBonusIsClamped", "k7/8/8/8/8/5ppp/8/6K1 w - -", 127, 10},
    // On the e-file no shield and no flags; only the open files count.
    {"KingInTheCentre", "k7/8/8/8/8/8/3PPP2/4K3 w - -", 0, 4},
};

class ShelterTable : public Eval, public testing::WithParamInterface<ShelterCase> {};

TEST_P(ShelterTable, ScoreAndAttackBase) {
  const ShelterCase& c = GetParam();
  BlockPtr b = block_at(c.fen);
  pawns_of(b.get(), 0, 1);
  EXPECT_EQ(b->pawn_record.shelter_done[1], 1);
  EXPECT_EQ(b->pawn_record.shelter_score[1], c.shelter);
  EXPECT_EQ(b->pawn_record.attack_base[1], c.attack_base);
  // Mirrored, white's attack on the black king gives the same.
  mirror_board(b.get());
  pawns_of(b.get(), 1, 0);
  EXPECT_EQ(b->pawn_record.shelter_done[0], 1);
  EXPECT_EQ(b->pawn_record.shelter_score[0], c.shelter);
  EXPECT_EQ(b->pawn_record.attack_base[0], c.attack_base);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShelterTable, testing::ValuesIn(shelter_cases),
                         [](const testing::TestParamInfo<ShelterCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Passed pawns

struct PasserCase {
  const char* name;
  const char* fen;
  int value;  // white's view
};

const PasserCase passer_cases[] = {
    // 45 + 4*45/8 + 5*45/12 = 85; the race (3 moves against the king's 4)
    // +600; the king nearer the pawn file +140.
    {"UnstoppableWhiteToMove", "k7/8/8/4P3/8/8/8/4K3 w - -", 825},
    {"CatchableBlackToMove", "k7/8/8/4P3/8/8/8/4K3 b - -", 225},
    // The double step makes 5 moves against the king's 7.
    {"DoubleStep", "8/8/8/8/8/8/4P3/k3K3 w - -", 757},
    // A man two squares ahead takes the double step and adds a move: 7.
    {"DoubleStepBlocked", "8/8/8/8/4N3/8/4P3/k3K3 w - -", 157},
    // Both queen in three moves: no race bonus.
    {"EqualRace", "7k/8/8/P7/8/7p/8/K7 w - -", -60},
    // Pawns four files apart with a passer against a lone knight: +50.
    {"AgainstLoneKnight", "6nk/8/8/8/8/8/P3P3/3K4 w - -", 225},
    // Two pawns on one file: only the front one counts (the one behind
    // does not defend it), as if alone.
    {"FrontPawnOnly", "k7/8/8/4P3/4P3/8/8/4K3 b - -", 225},
};

class PasserTable : public Eval, public testing::WithParamInterface<PasserCase> {};

TEST_P(PasserTable, Value) {
  const PasserCase& c = GetParam();
  BlockPtr b = block_at(c.fen);
  pawns_of(b.get());
  PawnView v = pawn_view(b.get());
  const PawnRecord& r = b->pawn_record;
  EXPECT_EQ(eval_passed_pawns(b.get(), v.ranks[WHITE], v.ranks[BLACK], r.pawn_files[0] | r.pawn_files[1]), c.value);
  mirror_board(b.get());
  pawns_of(b.get());
  v = pawn_view(b.get());
  EXPECT_EQ(eval_passed_pawns(b.get(), v.ranks[WHITE], v.ranks[BLACK], r.pawn_files[0] | r.pawn_files[1]), -c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, PasserTable, testing::ValuesIn(passer_cases),
                         [](const testing::TestParamInfo<PasserCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Pieces: mobility, outposts, seventh rank, open files

struct PieceCase {
  const char* name;
  const char* fen;
  int white_mg, white_eg;  // the piece terms of white's men
  int seventh, open_files;  // white's counts
};

const PieceCase piece_cases[] = {
    // Mobility 3*8-12 = 12, and the e4 outpost 10 (5 in the end game).
    {"KnightOnE4", "4k3/8/8/8/4N3/8/8/4K3 w - -", 22, 17, 0, 0},
    {"KnightOnA1", "4k3/8/8/8/8/8/8/N3K3 w - -", -6, -6, 0, 0},
    // Outpost 16 + 16 for each of the two defending pawns.
    {"KnightOutpostDefendedTwice", "7k/8/8/3N4/2P1P3/8/8/7K w - -", 12 + 48, 12 + 24, 0, 0},
    // As a bishop: 16 * 12 / 16 = 12, x = 36; six free squares, mobility 0.
    {"BishopOutpostDefendedTwice", "7k/8/8/3B4/2P1P3/8/8/7K w - -", 36, 18, 0, 0},
    // An enemy pawn ahead on the file: twice u with a defender.
    {"KnightOutpostWithPawnAhead", "7k/3p4/8/3N4/2P5/8/8/7K w - -", 12 + 32, 12 + 16, 0, 0},
    // A rook on the seventh with the king on the eighth, on an open file:
    // 14 squares (3*14-21 = 21).
    {"RookOnSeventhOpenFile", "7k/R7/8/8/8/8/8/7K w - -", 21, 21, 2, 2},
    // Ten rooks on open files: a count of 20 is held to the table.
    {"TenRooks", "k7/8/8/8/8/8/RRRRRRRR/RR5K b - -", 0, 0, 0, 20},
};

class PieceTable : public Eval, public testing::WithParamInterface<PieceCase> {};

TEST_P(PieceTable, TermsAndCounts) {
  const PieceCase& c = GetParam();
  BlockPtr b = block_at(c.fen);
  pawns_of(b.get());
  EvalTerms e = {};
  PawnView v = pawn_view(b.get());
  memcpy(e.pawn_ranks, v.ranks, sizeof v.ranks);
  eval_pieces(b.get(), &e);
  if (strcmp(c.name, "TenRooks") != 0) {
    EXPECT_EQ(e.mg[WHITE], c.white_mg);
    EXPECT_EQ(e.eg[WHITE], c.white_eg);
  }
  EXPECT_EQ(e.seventh_count[WHITE], c.seventh);
  EXPECT_EQ(e.open_file_count[WHITE], c.open_files);
  // The whole evaluation stays symmetric with counts beyond the tables.
  int s = evaluate_full(b.get());
  mirror_board(b.get());
  EXPECT_EQ(evaluate_full(b.get()), s);
}

INSTANTIATE_TEST_SUITE_P(Cases, PieceTable, testing::ValuesIn(piece_cases),
                         [](const testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// King attack

struct AttackCase {
  int attackers, base, weight, tropism;
  int value;
};

TEST_F(Eval, KingAttackSums) {
  const AttackCase cases[] = {
      {1, 5, 2, 15, 1128 / 64},             // 17
      {2, 5, 2, 15, (1 * (1128 / 16)) / 2},  // 35
      {3, 5, 2, 15, (3 * (1128 / 16)) / 4},  // 52
      {0, 5, 2, 15, 0},                      // tropism alone adds nothing
  };
  BlockPtr b = block_at("4k3/8/8/8/8/8/8/4K3 w - -");
  for (const AttackCase& c : cases) {
    for (int side = 0; side < 2; side++) {
      EvalTerms e = {};
      e.attack_flag[side] = 1;
      e.attackers[side] = c.attackers;
      e.attack_weight[side] = c.weight;
      e.tropism[side] = c.tropism;
      b->pawn_record.attack_base[side] = (uint8_t)c.base;
      eval_king_attack(b.get(), &e);
      EXPECT_EQ(e.mg[side], c.value) << c.attackers << " attackers, side " << side;
      EXPECT_EQ(e.mg[side ^ 1], 0);
    }
  }
}

// ---------------------------------------------------------------------------
// The whole evaluation

TEST_F(Eval, StartPositionIsZeroForEitherSide) {
  BlockPtr w = block_at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  BlockPtr k = block_at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(evaluate_full(w.get()), 0);
  EXPECT_EQ(evaluate_full(k.get()), 0);
  EXPECT_EQ(w->cur_ply_rec->static_eval, 0);
}

TEST_F(Eval, DrawnEndingsScaleToZero) {
  const char* fens[] = {
      "4k3/8/8/8/8/8/8/3NKN2 w - -",   // two knights
      "1k6/8/8/8/P7/8/8/2B1K3 w - -",  // wrong bishop and rook pawn
      "b3k3/4p3/8/8/8/8/4P3/B3K3 w - -",  // opposite bishops and a pawn each
  };
  for (const char* fen : fens) {
    BlockPtr b = block_at(fen);
    EXPECT_EQ(evaluate_full(b.get()), 0) << fen;
    b = block_at((std::string(fen).substr(0, std::string(fen).find(' ')) + " b - -").c_str());
    EXPECT_EQ(evaluate_full(b.get()), 0) << fen;
  }
}

// Without a race the value for black to move is the negated value for
// white to move; mirrored positions give the same value from the mover's
// view.
TEST_F(Eval, SideToMoveAndColourSymmetry) {
  const char* fens[] = {
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
      "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "6k1/5ppp/8/8/8/8/5PPP/1R4K1 w - -",
  };
  for (const char* fen : fens) {
    BlockPtr w = block_at(fen);
    std::string black_fen = fen;
    black_fen[black_fen.find(" w ")+1] = 'b';
    BlockPtr k = block_at(black_fen.c_str());
    int sw = evaluate_full(w.get());
    EXPECT_EQ(evaluate_full(k.get()), -sw) << fen;
    mirror_board(w.get());
    EXPECT_EQ(evaluate_full(w.get()), sw) << fen;
  }
}

// Positions a FEN can set up with counts far beyond a game's: every count
// stays inside its table (the sanitizer build checks the indexing) and the
// value stays symmetric.
TEST_F(Eval, CrowdedPositionsStayInsideTheTables) {
  const char* fens[] = {
      "7k/QQQQQQQ1/8/8/8/8/8/QQ5K b - -",     // nine queens, seven on the seventh
      "k7/8/8/8/8/8/RRRRRRRR/RR5K b - -",     // ten rooks on open files
      "qqqqkqqq/pppppppp/8/8/8/8/PPPPPPPP/QQQQKQQQ w - -",  // fourteen queens at the kings
      "1k6/1ppp4/8/8/8/8/QQQQQQQQ/QQQQ3K w - -",  // twelve queens around one king
  };
  for (const char* fen : fens) {
    BlockPtr b = block_at(fen);
    EvalTerms e = {};
    e.attack_flag[WHITE] = e.attack_flag[BLACK] = 1;
    pawns_of(b.get(), 1, 1);
    eval_pieces(b.get(), &e);
    EXPECT_LE(e.attackers[WHITE], 15) << fen;
    int s = evaluate_full(b.get());
    mirror_board(b.get());
    EXPECT_EQ(evaluate_full(b.get()), s) << fen;
  }
}

// ---------------------------------------------------------------------------
// Evaluation hash

TEST_F(Eval, AHitReturnsTheStoredScoreForTheMoverAndCounts) {
  BlockPtr w = block_at("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  int full = evaluate_full(w.get());
  int stored = 0;
  ASSERT_TRUE(probe_eval_hash(w.get(), w->hash_key, &stored));
  EXPECT_EQ(stored, full);
  // A marked entry proves that evaluate took the stored value.
  store_eval_hash(w.get(), w->hash_key, 321);
  // The count runs past what 32 bits hold (an hour of analysis) unwrapped.
  w->eval_count = INT32_MAX;
  EXPECT_EQ(evaluate(w.get()), 321);
  EXPECT_EQ(w->eval_count, (uint64_t)INT32_MAX + 1);
  EXPECT_EQ(w->cur_ply_rec->static_eval, 321);
  evaluate_full(w.get());
  EXPECT_EQ(w->eval_count, (uint64_t)INT32_MAX + 2);

  // For black to move the stored white-view score comes back negated.
  BlockPtr k = block_at("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -");
  evaluate_full(k.get());
  store_eval_hash(k.get(), k->hash_key, 321);
  EXPECT_EQ(evaluate(k.get()), -321);
  EXPECT_EQ(k->cur_ply_rec->static_eval, -321);
}

TEST_F(Eval, AScoreStoredForOneSideIsNotHandedToTheOther) {
  // The race makes these two differ by more than a sign (825 and 225).
  BlockPtr w = block_at("k7/8/8/4P3/8/8/8/4K3 w - -");
  BlockPtr k = block_at("k7/8/8/4P3/8/8/8/4K3 b - -");
  ASSERT_EQ(w->hash_key, k->hash_key);
  int sw = evaluate(w.get());
  int stored = 0;
  EXPECT_FALSE(probe_eval_hash(k.get(), k->hash_key, &stored));
  int sk = evaluate(k.get());
  EXPECT_NE(sk, -sw);
  // Both placements share one entry, so the later store wins; either way
  // each side to move gets its own value.
  EXPECT_EQ(evaluate(w.get()), sw);
  EXPECT_EQ(evaluate(k.get()), sk);
}

// ---------------------------------------------------------------------------
// Pawn hash

TEST_F(Eval, APawnHashHitWithMovedKingsRedoesTheShelterInTheBlockOnly) {
  BlockPtr a = block_at("6k1/5ppp/8/8/8/8/5PPP/6K1 w - -");
  pawns_of(a.get(), 0, 1);
  BlockPtr b = block_at("2k5/5ppp/8/8/8/8/5PPP/6K1 w - -");
  ASSERT_EQ(a->pawn_hash_key, b->pawn_hash_key);
  pawns_of(b.get(), 0, 1);
  EXPECT_EQ(b->pawn_record.shelter_score[1], -66);
  EXPECT_EQ(b->pawn_record.king_square[1], C8);
  ScorePair s;
  PawnRecord stored;
  ASSERT_TRUE(probe_pawn_hash(b.get(), b->pawn_hash_key, &s, &stored));
  EXPECT_EQ(stored.king_square[1], G8);
  EXPECT_EQ(stored.shelter_score[1], -90);
  // No attack asked: the stored record comes back as it is.
  pawns_of(b.get());
  EXPECT_EQ(b->pawn_record.king_square[1], G8);
}

}  // namespace
