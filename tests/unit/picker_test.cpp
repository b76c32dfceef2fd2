// picker_test.cpp - the staged move pickers: the order in which they hand out
// moves on hand-made positions (hash move, captures by value, killers,
// castling and history-ordered quiet moves, deferred losing captures,
// evasions by their own scores, the quiescence filter), every legal move
// exactly once over many positions with stored moves that are legal, illegal,
// invalid or duplicated, the move-tree counts through the picker, and the
// list bounds in positions with more moves than the lists can queue at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/pcsq.h"
#include "search/picker.h"
#include "search/see.h"
#include "test_blocks.h"

namespace {

class PickerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_attack_tables();
    init_pcsq();
  }
  // The history table is process-wide: every test starts and ends with it
  // cleared.
  void SetUp() override { zero_history(); }
  void TearDown() override { zero_history(); }
  static void zero_history() {
    for (auto& row : history_table)
      for (auto& entry : row) entry = 0;
  }
};

// A position with more men than a FEN may hold, white to move, no castling:
// the placement field is written straight onto the board.
BlockPtr crowded_block(const char* placement) {
  BlockPtr b = block_at("k7/8/8/8/8/8/8/7K w - - 0 1");
  int rank = 7, file = 0;
  for (const char* p = placement; *p; p++) {
    if (*p == '/') {
      rank--;
      file = 0;
    } else if (*p >= '1' && *p <= '8') {
      for (int i = 0; i < *p - '0'; i++) b->board[rank * 16 + file++] = EMPTY;
    } else {
      b->board[rank * 16 + file++] = (int)(strchr(piece_chars, *p) - piece_chars);
    }
  }
  init_position_state(b.get());
  write_setup_record(b.get());
  return b;
}

std::string text_of(Move m) {
  char t[COORD_TEXT_SIZE];
  move_to_coord(m, t);
  return t;
}

// The generated move with this coordinate text (captures, quiet moves or
// evasions); 0 when there is none.
Move find_move(SearchBlock* b, const std::string& text) {
  PlyRecord* r = b->cur_ply_rec;
  r->move_count = 0;
  gen_captures(b);
  int n = r->move_count;
  for (int i = 0; i < n; i++)
    if (text_of(r->moves[i]) == text) return r->moves[i];
  r->move_count = 0;
  gen_quiet_moves(b);
  n = r->move_count;
  for (int i = 0; i < n; i++)
    if (text_of(r->moves[i]) == text) return r->moves[i];
  ADD_FAILURE() << "no move " << text;
  return 0;
}

// Every legal move, each generator run into an empty list of its own so that
// no bound of the move list can hide a move. Sorted.
std::vector<Move> reference_moves(SearchBlock* b) {
  std::vector<Move> out;
  PlyRecord* r = b->cur_ply_rec;
  void (*gens[2])(SearchBlock*) = {gen_captures, gen_quiet_moves};
  for (auto gen : gens) {
    r->move_count = 0;
    gen(b);
    std::vector<Move> list(r->moves, r->moves + r->move_count);
    for (Move m : list)
      if (leaves_king_safe(b, m)) out.push_back(m);
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Pick {
  Move move;
  int phase;
  int score;
};

// Checks the bounds of the picker's lists after every call.
void expect_bounds(const PlyRecord* r) {
  EXPECT_GE(r->move_count, 0);
  EXPECT_LE(r->move_count, MAX_MOVES);
  EXPECT_LE(r->move_index, r->move_count);
  EXPECT_GE(r->bad_capture_count, 0);
  EXPECT_LE(r->bad_capture_count, MAX_BAD_CAPTURES);
}

std::vector<Pick> drain(SearchBlock* b, Move (*picker)(SearchBlock*), Move hash = 0, Move k1 = 0,
                        Move k2 = 0, int qcheck_depth = 0) {
  PlyRecord* r = b->cur_ply_rec;
  r->gen_phase = 0;
  r->hash_move = hash;
  r->killer1 = k1;
  r->killer2 = k2;
  r->qcheck_depth = qcheck_depth;
  std::vector<Pick> out;
  for (int guard = 0; guard < 2 * MAX_MOVES; guard++) {
    Move m = picker(b);
    expect_bounds(r);
    if (m == 0) break;
    EXPECT_EQ(r->move, m);
    EXPECT_EQ(r->moves[r->move_index - 1], m) << "the move handed out stays just before move_index";
    out.push_back({m, r->gen_phase, r->scores[r->move_index - 1]});
  }
  // Exhausted pickers keep saying so.
  for (int i = 0; i < 3; i++) EXPECT_EQ(picker(b), 0u);
  return out;
}

std::vector<std::string> texts(const std::vector<Pick>& picks) {
  std::vector<std::string> out;
  for (const Pick& p : picks) out.push_back(text_of(p.move));
  return out;
}

std::vector<Move> sorted_moves(const std::vector<Pick>& picks) {
  std::vector<Move> out;
  for (const Pick& p : picks) out.push_back(p.move);
  std::sort(out.begin(), out.end());
  return out;
}

int capture_key(Move m) {
  return (see_value[move_captured(m)] + 2 * see_value[move_promotion(m)]) * 16 - see_value[move_piece(m)];
}

int quiet_key(Move m) {
  if (m & CASTLE_FLAG) return 1000;
  int p = move_piece(m), from = move_from(m), to = move_to(m);
  return history_table[p][sq64_of(to)] + 2 * (piece_square_value[p][to] - piece_square_value[p][from]) -
         8388208;
}

TEST_F(PickerTest, CapturesComeByValueAndPromotionsFirst) {
  // A capture promoting to a queen, a queen promotion by push, the
  // under-promotions by capture, pawn takes queen, queen takes pawn.
  BlockPtr b = block_at("n3k3/1P6/7p/3q4/4P3/7Q/8/K7 w - - 0 1");
  std::vector<Pick> picks = drain(b.get(), next_search_move);
  std::vector<std::string> expected = {"b7a8Q", "b7b8Q", "b7a8R", "b7a8N", "b7a8B", "e4d5", "h3h6"};
  ASSERT_GE(picks.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(text_of(picks[i].move), expected[i]) << "capture " << i;
    EXPECT_EQ(picks[i].phase, PHASE_CAPTURES);
  }
  EXPECT_EQ(picks[expected.size()].phase, PHASE_QUIET);
  EXPECT_EQ(sorted_moves(picks), reference_moves(b.get()));
}

// Rook and queen both take a pawn that a man behind it defends; castling is
// open.
const char* STAGE_FEN = "r5k1/p7/1p6/8/R7/8/1Q6/4K2R w K - 0 1";

TEST_F(PickerTest, StagesComeInTheirOrder) {
  BlockPtr b = block_at(STAGE_FEN);
  history_table[WQUEEN][sq64_of(G7)] = 200000;
  history_table[WROOK][sq64_of(H6)] = 100000;
  Move hash = find_move(b.get(), "b2e5"), k1 = find_move(b.get(), "a4d4"), k2 = find_move(b.get(), "h1h5");
  std::vector<Pick> picks = drain(b.get(), next_search_move, hash, k1, k2);
  std::vector<std::string> t = texts(picks);
  ASSERT_GT(t.size(), 8u);
  std::vector<std::string> head(t.begin(), t.begin() + 6);
  // Hash move, no winning capture, both killers, castling before any history
  // score, then the quiet moves by history.
  EXPECT_EQ(head, (std::vector<std::string>{"b2e5", "a4d4", "h1h5", "e1g1", "b2g7", "h1h6"}));
  std::vector<int> phases;
  for (int i = 0; i < 6; i++) phases.push_back(picks[i].phase);
  EXPECT_EQ(phases, (std::vector<int>{PHASE_HASH_MOVE, PHASE_KILLERS, PHASE_KILLERS, PHASE_QUIET, PHASE_QUIET,
                                      PHASE_QUIET}));
  // The losing captures come back last, in the order they were deferred.
  std::vector<std::string> tail(t.end() - 2, t.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"a4a7", "b2b6"}));
  EXPECT_EQ(picks[picks.size() - 1].phase, PHASE_BAD_CAPTURES);
  EXPECT_EQ(picks[picks.size() - 3].phase, PHASE_QUIET);
  EXPECT_EQ(sorted_moves(picks), reference_moves(b.get()));
}

TEST_F(PickerTest, StoredMovesAreNeverHandedOutTwice) {
  BlockPtr b = block_at(STAGE_FEN);
  Move capture = find_move(b.get(), "b2b6"), quiet = find_move(b.get(), "a4a5");
  Move castle = find_move(b.get(), "e1g1");
  // Occupied target: a killer from some other position.
  Move invalid = make_move_word(A4, A7, WROOK);
  struct Case {
    const char* what;
    Move hash, k1, k2;
    std::vector<std::string> head;
  } cases[] = {
      {"losing capture as hash move, killer equal to it", capture, capture, quiet, {"b2b6", "a4a5", "e1g1"}},
      {"killers equal to each other", 0, quiet, quiet, {"a4a5", "e1g1"}},
      {"castling as hash move and killer", castle, castle, invalid, {"e1g1"}},
      {"invalid killer skipped", 0, invalid, quiet, {"a4a5", "e1g1"}},
  };
  for (const Case& c : cases) {
    std::vector<Pick> picks = drain(b.get(), next_search_move, c.hash, c.k1, c.k2);
    std::vector<std::string> t = texts(picks);
    ASSERT_GE(t.size(), c.head.size()) << c.what;
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + c.head.size()), c.head) << c.what;
    EXPECT_EQ(sorted_moves(picks), reference_moves(b.get())) << c.what;
  }
}

TEST_F(PickerTest, IllegalStoredMovesAreFilteredOut) {
  // The bishop on d2 is pinned by the queen on a5: only moves along the pin
  // are legal, the capture of the pinner first.
  BlockPtr b = block_at("4k3/8/8/q7/8/8/3B4/4K3 w - - 0 1");
  Move off_pin = find_move(b.get(), "d2e3"), off_pin2 = find_move(b.get(), "d2c1");
  Move on_pin = find_move(b.get(), "d2c3");
  std::vector<Pick> picks = drain(b.get(), next_search_move, off_pin, off_pin2, on_pin);
  std::vector<std::string> t = texts(picks);
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[0], "d2a5");
  EXPECT_EQ(picks[0].phase, PHASE_CAPTURES);
  EXPECT_EQ(t[1], "d2c3");
  EXPECT_EQ(picks[1].phase, PHASE_KILLERS);
  EXPECT_EQ(sorted_moves(picks), reference_moves(b.get()));
}

TEST_F(PickerTest, EvasionsInCheckByTheirOwnScores) {
  BlockPtr b = block_at("4k3/8/8/8/8/1N6/6PP/r3K2R w K - 0 1");
  ASSERT_TRUE(in_check(b.get()));
  history_table[WKNIGHT][sq64_of(C1)] = 5000;
  Move hash = make_move_word(E1, E2, WKING), k1 = make_move_word(E1, D2, WKING);
  Move k2 = make_move_word(E1, F2, WKING);
  std::vector<Pick> picks = drain(b.get(), next_search_move, hash, k1, k2);
  // Hash move, the winning capture, the killers, then quiet replies by
  // history; nothing but evasions, each once, no castling.
  std::vector<std::string> t = texts(picks);
  EXPECT_EQ(t, (std::vector<std::string>{"e1e2", "b3a1", "e1d2", "e1f2", "b3c1"}));
  for (const Pick& p : picks) EXPECT_EQ(p.phase, PHASE_EVASIONS);
  EXPECT_EQ(sorted_moves(picks), reference_moves(b.get()));

  // The quiescence picker orders them alike, without the stored moves.
  picks = drain(b.get(), next_quiescence_move, hash, k1, k2);
  t = texts(picks);
  EXPECT_EQ(t.front(), "b3a1");
  EXPECT_EQ(sorted_moves(picks), reference_moves(b.get()));
}

TEST_F(PickerTest, LosingCaptureEvasionRanksBelowQuietEvasions) {
  // Only the queen can take the checking knight, which a pawn defends.
  BlockPtr b = block_at("4k3/8/8/8/4p3/5n2/8/3QK2R w K - 0 1");
  ASSERT_TRUE(in_check(b.get()));
  std::vector<Pick> picks = drain(b.get(), next_search_move);
  std::vector<std::string> t = texts(picks);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back(), "d1f3");
  EXPECT_LT(picks.back().score, -8388608);
  EXPECT_EQ(sorted_moves(picks), reference_moves(b.get()));
}

// The quiescence picker returns the captures that do not lose, then the
// quiet checks that do not lose, in generation order.
TEST_F(PickerTest, QuiescenceDropsLosingMoves) {
  BlockPtr b = block_at("r5k1/p7/1p6/5n2/R3P3/8/1Q6/4K2R w K - 0 1");
  std::vector<std::string> t = texts(drain(b.get(), next_quiescence_move, 0, 0, 0, 0));
  EXPECT_EQ(t, std::vector<std::string>{"e4f5"});

  std::vector<Pick> picks = drain(b.get(), next_quiescence_move, 0, 0, 0, 1);
  t = texts(picks);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.front(), "e4f5");
  std::vector<std::string> checks(t.begin() + 1, t.end());
  // Expected: the generator's quiet checks, legal and not losing.
  PlyRecord* r = b->cur_ply_rec;
  r->move_count = 0;
  gen_quiet_checks(b.get());
  std::vector<Move> list(r->moves, r->moves + r->move_count);
  std::vector<std::string> expected;
  for (Move m : list)
    if (leaves_king_safe(b.get(), m) && static_exchange_eval(b.get(), m) >= 0) expected.push_back(text_of(m));
  EXPECT_EQ(checks, expected);
  EXPECT_NE(std::find(checks.begin(), checks.end(), "b2b3"), checks.end()) << "a safe check";
  EXPECT_EQ(std::find(checks.begin(), checks.end(), "b2g7"), checks.end()) << "a queen lost to the king";
  EXPECT_NE(std::find(checks.begin(), checks.end(), "h1h8"), checks.end()) << "the queen backs the rook up";
  for (size_t i = 1; i < picks.size(); i++) EXPECT_EQ(picks[i].phase, PHASE_KILLERS);
}

// Checks the order rules that hold in every position: stages in sequence,
// only the stored moves in their stages, captures and quiet moves best first,
// every losing capture deferred (while the deferred list has room) and only
// those.
void expect_main_order(SearchBlock* b, const std::vector<Pick>& picks, Move hash, Move k1, Move k2) {
  int last_phase = 0, last_capture = 1 << 30, last_quiet = 1 << 30, last_bad = 1 << 30;
  for (const Pick& p : picks) {
    EXPECT_GE(p.phase, last_phase);
    last_phase = p.phase;
    Move m = p.move;
    switch (p.phase) {
      case PHASE_HASH_MOVE:
        EXPECT_EQ(m, hash);
        break;
      case PHASE_CAPTURES:
        EXPECT_NE(m, hash);
        EXPECT_LE(capture_key(m), last_capture);
        last_capture = capture_key(m);
        if (see_value[move_captured(m)] < see_value[move_piece(m)]) {
          EXPECT_GE(static_exchange_eval(b, m), 0) << text_of(m);
        }
        break;
      case PHASE_KILLERS:
        EXPECT_TRUE(m == k1 || m == k2);
        EXPECT_NE(m, hash);
        break;
      case PHASE_QUIET:
        EXPECT_TRUE(m != hash && m != k1 && m != k2);
        EXPECT_LE(quiet_key(m), last_quiet);
        last_quiet = quiet_key(m);
        break;
      case PHASE_BAD_CAPTURES:
        EXPECT_LT(static_exchange_eval(b, m), 0);
        EXPECT_LE(capture_key(m), last_bad);
        last_bad = capture_key(m);
        break;
      default:
        ADD_FAILURE() << "phase " << p.phase;
    }
  }
}

// Stored moves as a search could leave them, and as it should not: a legal
// move, a move that leaves the king attacked, moves of another position,
// duplicates.
struct StoredMoves {
  Move hash, k1, k2;
};

std::vector<StoredMoves> stored_variants(SearchBlock* b, std::mt19937& rng, const std::vector<Move>& foreign) {
  std::vector<Move> legal = reference_moves(b), illegal;
  PlyRecord* r = b->cur_ply_rec;
  r->move_count = 0;
  gen_all_moves(b);
  std::vector<Move> all(r->moves, r->moves + r->move_count);
  std::vector<Move> quiet;
  for (Move m : all) {
    if (!leaves_king_safe(b, m)) illegal.push_back(m);
    if (!(m & 0x0FF00000u)) quiet.push_back(m);
  }
  auto pick = [&](const std::vector<Move>& v) { return v.empty() ? 0 : v[rng() % v.size()]; };
  auto foreign_move = [&]() { return pick(foreign); };
  std::vector<StoredMoves> out;
  out.push_back({0, 0, 0});
  out.push_back({pick(legal), pick(quiet), pick(quiet)});
  out.push_back({pick(illegal), foreign_move(), pick(illegal)});
  Move q = pick(quiet);
  out.push_back({q, q, q});
  Move l = pick(legal);
  out.push_back({l, foreign_move(), foreign_move()});
  return out;
}

TEST_F(PickerTest, EveryLegalMoveExactlyOnceOverManyPositions) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
  };
  std::mt19937 rng(2024);
  std::vector<Move> foreign;  // quiet moves seen in earlier positions
  int positions = 0, in_check_positions = 0, deferred = 0;
  for (const char* fen : starts) {
    BlockPtr b = block_at(fen);
    for (int game = 0; game < 6; game++) {
      set_fen(b.get(), fen);
      for (int ply = 0; ply < 40; ply++) {
        std::vector<Move> legal = reference_moves(b.get());
        if (legal.empty()) break;
        for (int p = 1; p <= 12; p++)
          for (int s = 0; s < 64; s++) history_table[p][s] = rng() % 0x7FFFFF;
        bool check = in_check(b.get());
        in_check_positions += check;
        for (const StoredMoves& st : stored_variants(b.get(), rng, foreign)) {
          // The node search admits only a hash move that fits the position.
          Move hash = is_valid_move(b.get(), st.hash) ? st.hash : 0;
          std::vector<Pick> picks = drain(b.get(), next_search_move, hash, st.k1, st.k2);
          ASSERT_EQ(sorted_moves(picks), legal) << fen << " game " << game << " ply " << ply;
          if (check) {
            for (const Pick& p : picks) EXPECT_EQ(p.phase, PHASE_EVASIONS);
            if (hash && std::binary_search(legal.begin(), legal.end(), hash)) {
              EXPECT_EQ(picks[0].move, hash);
            }
          } else {
            expect_main_order(b.get(), picks, hash, st.k1, st.k2);
            for (const Pick& p : picks) deferred += p.phase == PHASE_BAD_CAPTURES;
          }
        }
        // The quiescence picker: exactly the captures and (with check depth)
        // quiet checks that are legal and do not lose, or every evasion.
        for (int qd = 0; qd <= 1; qd++) {
          std::vector<Move> expected;
          if (check) {
            expected = legal;
          } else {
            PlyRecord* r = b->cur_ply_rec;
            r->move_count = 0;
            gen_captures(b.get());
            std::vector<Move> list(r->moves, r->moves + r->move_count);
            if (qd) {
              r->move_count = 0;
              gen_quiet_checks(b.get());
              list.insert(list.end(), r->moves, r->moves + r->move_count);
            }
            for (Move m : list) {
              bool safe_capture = (m & 0x0FF00000u) && see_value[move_piece(m)] <= see_value[move_captured(m)];
              if (leaves_king_safe(b.get(), m) && (safe_capture || static_exchange_eval(b.get(), m) >= 0))
                expected.push_back(m);
            }
            std::sort(expected.begin(), expected.end());
          }
          EXPECT_EQ(sorted_moves(drain(b.get(), next_quiescence_move, 0, 0, 0, qd)), expected) << fen;
        }
        for (Move m : legal)
          if (!(m & 0x0FF00000u) && foreign.size() < 4000) foreign.push_back(m);
        positions++;
        make_move(b.get(), legal[rng() % legal.size()]);
      }
    }
  }
  EXPECT_GT(positions, 600);
  EXPECT_GT(in_check_positions, 10);
  EXPECT_GT(deferred, 20);
}

// Move-tree counts through the picker match the reference figures.
u64 perft_through_picker(SearchBlock* b, int depth) {
  PlyRecord* r = b->cur_ply_rec;
  r->gen_phase = 0;
  r->hash_move = r->killer1 = r->killer2 = 0;
  u64 nodes = 0;
  while (Move m = next_search_move(b)) {
    if (depth <= 1) {
      nodes++;
      continue;
    }
    make_move(b, m);
    b->ply++;
    b->cur_ply_rec++;
    nodes += perft_through_picker(b, depth - 1);
    b->ply--;
    b->cur_ply_rec--;
    unmake_move(b);
  }
  return nodes;
}

TEST_F(PickerTest, TreeCountsThroughThePicker) {
  std::ifstream in(std::string(KELVARO_TEST_DATA) + "/perft_standard.epd");
  ASSERT_TRUE(in.good());
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    std::string fen = line.substr(0, semi);
    BlockPtr b = block_at(fen.c_str());
    // The deepest figure that stays small enough for a quick test.
    std::stringstream fields(line.substr(semi));
    std::string field;
    int depth = 0;
    u64 count = 0;
    while (std::getline(fields, field, ';')) {
      int d;
      unsigned long long c;
      if (sscanf(field.c_str(), " D%d %llu", &d, &c) == 2 && c <= 100000) {
        depth = d;
        count = c;
      }
    }
    if (depth == 0) continue;
    EXPECT_EQ(perft_through_picker(b.get(), depth), count) << fen << " depth " << depth;
    checked++;
  }
  EXPECT_GT(checked, 5);
}

// Positions beyond what a FEN may hold, set up straight on the board, where
// the hash move, the killers, the captures, the quiet moves and the deferred
// captures together need more room than the move list has, or where more
// captures lose than the deferred list holds.
TEST_F(PickerTest, ListsStayInBoundsWithMoreMovesThanRoom) {
  struct Case {
    const char* what;
    const char* placement;
  } cases[] = {
      {"queued and quiet moves exceed the list", "kNQQQQQQ/NpQ4p/pQ5Q/Q6Q/Q3Q2p/Q6Q/Q6Q/QQQQQQQK"},
      {"deferred captures no longer fit behind", "k1NQQQQQ/pR5Q/QpQ4p/pQ5Q/Q6Q/Q6Q/Q6Q/QQQQQQQK"},
      {"more losing captures than the deferred list holds", "k7/pNpNpNpN/NpNpNpNp/pNpNpNpN/NpNpNpNp/pNpNpNpN/NpNpNpNp/R2Q3K"},
  };
  for (const Case& c : cases) {
    BlockPtr b = crowded_block(c.placement);
    ASSERT_FALSE(in_check(b.get())) << c.what;
    // Sizes of the stages, each generated alone.
    PlyRecord* r = b->cur_ply_rec;
    r->move_count = 0;
    gen_captures(b.get());
    int captures = r->move_count, losing = 0;
    std::vector<Move> capture_list(r->moves, r->moves + captures);
    for (Move m : capture_list)
      if (leaves_king_safe(b.get(), m) && see_value[move_captured(m)] < see_value[move_piece(m)] &&
          static_exchange_eval(b.get(), m) < 0)
        losing++;
    r->move_count = 0;
    gen_quiet_moves(b.get());
    int quiet = r->move_count;
    ASSERT_LT(captures, MAX_MOVES) << c.what;
    ASSERT_LT(quiet, MAX_MOVES) << c.what;
    int queued = 1 + captures + 2 + quiet + std::min(losing, (int)MAX_BAD_CAPTURES);
    EXPECT_TRUE(queued > MAX_MOVES || losing > MAX_BAD_CAPTURES) << c.what << ": the case lost its point";

    std::vector<Move> legal = reference_moves(b.get());
    std::vector<Move> quiet_legal;
    for (Move m : legal)
      if (!(m & 0x0FF00000u)) quiet_legal.push_back(m);
    ASSERT_GE(quiet_legal.size(), 3u);
    Move hash = quiet_legal[0], k1 = quiet_legal[1], k2 = quiet_legal[2];
    for (int i = 0; i < MAX_PLY; i++) r->pv[i] = 0x5A5A5A5A;
    std::vector<Pick> picks = drain(b.get(), next_search_move, hash, k1, k2);
    for (int i = 0; i < MAX_PLY; i++) ASSERT_EQ(r->pv[i], 0x5A5A5A5Au) << c.what;
    EXPECT_EQ(sorted_moves(picks), legal) << c.what;
    int bad = 0;
    for (const Pick& p : picks) bad += p.phase == PHASE_BAD_CAPTURES;
    EXPECT_EQ(bad, std::min(losing, (int)MAX_BAD_CAPTURES)) << c.what;
  }
}

}  // namespace
