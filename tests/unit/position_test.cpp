// Position state, FEN, make/unmake and the piece-square table.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/pcsq.h"
#include "test_blocks.h"

namespace {

// Everything a move may touch, lists in their order included.
struct Snapshot {
  std::vector<int> board;
  std::vector<std::vector<int>> lists;
  int player, castle_rights, ep_square, fifty, hist_ply, total_pieces;
  int pawn_count[2], piece_material[2], piece_count[15];
  u64 occupied, pieces_bb[2], pawns_bb[2], hash_key, pawn_hash_key;
  ScorePair psq[2];

  // The constructor doubles as an integrity check. While it records each of the 15 piece lists in
  // order, it verifies every back link and that sq_node of each listed square points back at that
  // node.
  explicit Snapshot(const SearchBlock* b) {
    // All 192 entries of board_storage are copied, so a write to any entry that a move should not
    // touch shows up in the comparison.
    for (int i = 0; i < 192; i++) board.push_back(b->board_storage[i]);
    for (int c = 0; c < 15; c++) {
      std::vector<int> l;
      const PieceListNode* prev = nullptr;
      for (const PieceListNode* n = b->piece_list[c]; n; n = n->next) {
        // The head node must have a null prev, and every later node must point back at the node
        // visited just before it.
        EXPECT_EQ(n->prev, prev) << "broken back link in list " << c;
        EXPECT_EQ(b->sq_node[n->sq], n) << "node not owned by its square";
        prev = n;
        l.push_back(n->sq);
      }
      // Lists are kept in their order, so two snapshots are equal only if unmake restored each
      // list's order and not just its set of squares.
      lists.push_back(l);
    }
    player = b->player;
    castle_rights = b->castle_rights;
    ep_square = b->ep_square;
    fifty = b->fifty;
    hist_ply = b->hist_ply;
    total_pieces = b->total_pieces;
    memcpy(pawn_count, b->pawn_count, sizeof pawn_count);
    memcpy(piece_material, b->piece_material, sizeof piece_material);
    memcpy(piece_count, b->piece_count, sizeof piece_count);
    occupied = b->occupied;
    memcpy(pieces_bb, b->pieces_bb, sizeof pieces_bb);
    memcpy(pawns_bb, b->pawns_bb, sizeof pawns_bb);
    hash_key = b->hash_key;
    pawn_hash_key = b->pawn_hash_key;
    memcpy(psq, b->piece_square_sum, sizeof psq);
  }

  // This compares every recorded field, using memcmp for the fixed arrays. Equality therefore
  // means the whole move-relevant state matches, list order included.
  bool operator==(const Snapshot& o) const {
    return board == o.board && lists == o.lists && player == o.player &&
           castle_rights == o.castle_rights && ep_square == o.ep_square && fifty == o.fifty &&
           hist_ply == o.hist_ply && total_pieces == o.total_pieces &&
           !memcmp(pawn_count, o.pawn_count, sizeof pawn_count) &&
           !memcmp(piece_material, o.piece_material, sizeof piece_material) &&
           !memcmp(piece_count, o.piece_count, sizeof piece_count) && occupied == o.occupied &&
           !memcmp(pieces_bb, o.pieces_bb, sizeof pieces_bb) &&
           !memcmp(pawns_bb, o.pawns_bb, sizeof pawns_bb) && hash_key == o.hash_key &&
           pawn_hash_key == o.pawn_hash_key && !memcmp(psq, o.psq, sizeof psq);
  }
};

// Derived fields of b equal a rebuild from its board (list order aside,
// which a rebuild resets).
void expect_consistent(SearchBlock* b) {
  // The scratch block is created on the first call and reused by every later call.
  static BlockPtr scratch_block = new_block();
  SearchBlock* scratch = scratch_block.get();
  // Copying first gives the scratch block b's board, side and rights. init_position_state then
  // recomputes keys, bitboards, counts and sums from that board alone, so any drift in b's
  // incrementally kept fields shows as a mismatch.
  copy_block_state(scratch, b);
  init_position_state(scratch);
  EXPECT_EQ(scratch->hash_key, b->hash_key);
  EXPECT_EQ(scratch->pawn_hash_key, b->pawn_hash_key);
  EXPECT_EQ(scratch->occupied, b->occupied);
  EXPECT_EQ(scratch->pieces_bb[0], b->pieces_bb[0]);
  EXPECT_EQ(scratch->pieces_bb[1], b->pieces_bb[1]);
  EXPECT_EQ(scratch->pawns_bb[0], b->pawns_bb[0]);
  EXPECT_EQ(scratch->pawns_bb[1], b->pawns_bb[1]);
  EXPECT_EQ(scratch->piece_square_sum[0], b->piece_square_sum[0]);
  EXPECT_EQ(scratch->piece_square_sum[1], b->piece_square_sum[1]);
  EXPECT_EQ(scratch->total_pieces, b->total_pieces);
  for (int s = 0; s < 2; s++) {
    EXPECT_EQ(scratch->pawn_count[s], b->pawn_count[s]);
    EXPECT_EQ(scratch->piece_material[s], b->piece_material[s]);
  }
  for (int c = 0; c < 15; c++) EXPECT_EQ(scratch->piece_count[c], b->piece_count[c]);
}

std::vector<int> list_of(const SearchBlock* b, int code) {
  std::vector<int> l;
  for (const PieceListNode* n = b->piece_list[code]; n; n = n->next) l.push_back(n->sq);
  return l;
}

// These FENs are already in the form fen_of prints, because the round-trip test compares its
// output to them character for character. They are also the start points for the mirror and
// random-game tests.
const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
};

}  // namespace

TEST(Position, StartPositionListsAndCounts) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  set_start_position(b);
  // Each list runs from the h-file square towards the a-file square, for example H2 down to A2.
  EXPECT_EQ(list_of(b, WPAWN), (std::vector<int>{H2, G2, F2, E2, D2, C2, B2, A2}));
  EXPECT_EQ(list_of(b, WROOK), (std::vector<int>{H1, A1}));
  EXPECT_EQ(list_of(b, WKNIGHT), (std::vector<int>{G1, B1}));
  EXPECT_EQ(list_of(b, WBISHOP), (std::vector<int>{F1, C1}));
  EXPECT_EQ(list_of(b, BKNIGHT), (std::vector<int>{G8, B8}));
  for (int s = 0; s < 2; s++) {
    EXPECT_EQ(b->piece_material[s], 31);
    EXPECT_EQ(b->pawn_count[s], 8);
  }
  EXPECT_EQ(b->total_pieces, 32);
  EXPECT_FALSE(in_check(b));
  expect_consistent(b);
}

// With bare kings and no rights, the key is the two king keys at square indices 4 and 60 plus
// castle_keys[0]. The no-rights entry is therefore folded in even when nothing can castle.
TEST(Position, KeysCoverCastlingAndEnPassantAsStated) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  ASSERT_TRUE(set_fen(b, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
  EXPECT_EQ(b->hash_key, piece_keys[WKING][4] ^ piece_keys[BKING][60] ^ castle_keys[0]);
  // Only castling and en passant differ: the pawn keys agree.
  ASSERT_TRUE(set_fen(b, "4k2r/8/8/3pP3/8/8/8/4K3 w k d6 0 2"));
  u64 with_ep = b->hash_key, pawns = b->pawn_hash_key;
  EXPECT_EQ(b->ep_square, D6);
  ASSERT_TRUE(set_fen(b, "4k2r/8/8/3pP3/8/8/8/4K3 w - - 0 2"));
  EXPECT_EQ(b->pawn_hash_key, pawns);
  // The two positions differ only in the black k right and the d6 en-passant square. Their keys
  // differ by castle_keys indexed by the whole rights mask (CASTLE_k against 0) and by ep_keys for
  // file index 3, the d-file.
  EXPECT_EQ(with_ep ^ b->hash_key, castle_keys[CASTLE_k] ^ castle_keys[0] ^ ep_keys[3]);
}

TEST(Position, MirrorTwiceRestoresEverything) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  for (const char* fen : kPositions) {
    ASSERT_TRUE(set_fen(b, fen));
    Snapshot before(b);
    mirror_board(b);
    expect_consistent(b);
    mirror_board(b);
    // Two mirrors must give back the exact snapshot, list order included. A single mirror need
    // only leave the derived fields consistent with its board.
    EXPECT_TRUE(Snapshot(b) == before) << fen;
  }
  // The mirrored start position: black to move at half-move 0 still reads
  // as move 1.
  set_start_position(b);
  mirror_board(b);
  EXPECT_EQ(fen_of(b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(b->hist_ply, 0);
}

TEST(Pcsq, ValuesOfTheTables) {
  // The returned block is dropped at once; the test reads only the process-wide tables.
  new_block();
  struct Case { int code, sq, mg, eg; } cases[] = {
      {WPAWN, E4, 115, 100}, {BPAWN, E5, 115, 100}, {WKNIGHT, A1, 285, 295},
      {BKNIGHT, A8, 285, 295}, {WKING, G1, 0, -20}, {BKING, G8, 0, -20},
      {WPAWN, C3, 94, 100}, {WPAWN, F3, 87, 100}, {WQUEEN, D5, 1050, 1058},
  };
  for (const Case& c : cases) {
    // Each table row is 128 wide with 16 entries per rank. The middlegame value sits at the square
    // and the endgame value 8 entries further on. Black's values equal White's on the
    // rank-mirrored square, for example E4 and E5, or A1 and A8.
    EXPECT_EQ(piece_square_value[c.code][c.sq], c.mg) << c.code << " " << c.sq;
    EXPECT_EQ(piece_square_value[c.code][c.sq + 8], c.eg) << c.code << " " << c.sq;
  }
  // Every search rebuilds the table: a second build changes nothing.
  static int first[14][128];
  memcpy(first, piece_square_value, sizeof first);
  init_pcsq();
  EXPECT_EQ(memcmp(first, piece_square_value, sizeof first), 0);
}

TEST(ScorePairs, HalvesNeverCarry) {
  ScorePair a = make_score_pair(-1, 5);
  ScorePair b = make_score_pair(1, -7);
  // The sums cross zero in each half: the middlegame halves give -1 + 1 = 0 while the endgame
  // halves give 5 - 7 = -2. If a borrow from one half leaked into the other, the middlegame result
  // would be off by one.
  EXPECT_EQ(sp_mg(sp_add(a, b)), 0);
  EXPECT_EQ(sp_eg(sp_add(a, b)), -2);
  // Subtraction goes the same way: 1 - (-1) = 2 and -7 - 5 = -12.
  EXPECT_EQ(sp_mg(sp_sub(b, a)), 2);
  EXPECT_EQ(sp_eg(sp_sub(b, a)), -12);
}

TEST(Fen, RoundTripsAndCounterDefaults) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  for (const char* fen : kPositions) {
    ASSERT_TRUE(set_fen(b, fen));
    EXPECT_EQ(fen_of(b), fen);
  }
  // Castling letters in any order print as KQkq, missing counters default to 0 and 1, and digit
  // runs such as 111p1111 are summed. hist_ply is twice the completed moves plus one when Black is
  // to move: move 40 with Black gives 2*39 + 1 = 79, and move 300 gives 599.
  struct Case { const char* in; const char* out; int hist_ply; } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w qkQK - ", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - ", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12", "4k3/8/8/8/8/8/8/4K3 w - - 12 1", 0},
      {"4k3/8/8/8/8/8/8/4K3 b - - 3 40", "4k3/8/8/8/8/8/8/4K3 b - - 3 40", 79},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 300", "4k3/8/8/8/8/8/8/4K3 b - - 0 300", 599},  // the last taken
      {"4k3/111p1111/8/8/8/8/8/4K3 w - -", "4k3/3p4/8/8/8/8/8/4K3 w - - 0 1", 0},
      // An en-passant square no double step can have made is ignored.
      {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", 0},
      // Rights whose king or rook is not at home are dropped.
      {"4k3/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", "4k3/8/8/8/8/8/8/R3K1R1 w Q - 0 1", 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(set_fen(b, c.in)) << c.in;
    EXPECT_EQ(fen_of(b), c.out) << c.in;
    EXPECT_EQ(b->hist_ply, c.hist_ply) << c.in;
  }
}

TEST(Fen, MalformedOrImpossibleTextIsRefusedAndThePositionStays) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  const char* keep = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  ASSERT_TRUE(set_fen(b, keep));
  Snapshot before(b);
  // The keep position is padded with 200 spaces and a trailing letter.
  const std::string long_text = std::string(keep) + std::string(200, ' ') + "x";
  const char* bad[] = {
      "",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",                   // no side
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",                 // no castling
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",            // no en passant
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",               // seven ranks
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",    // nine ranks
      "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",       // short rank
      "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // long rank
      "rnbqkbnr/pppp5/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",         // digit overruns
      "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // bad letter
      "rnbqkbnr/ppppZppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // border code
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",      // bad side
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KX - 0 1",        // bad castling
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",     // bad square
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",      // bad counter
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 junk", // trailing text
      "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",        // no black king
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w kq - 0 1",        // two white kings
      "rnbqkbnr/pppppppp/8/8/8/Q7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // 17 white men
      "rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQq - 0 1",       // pawn on rank 8
      "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",                                // pawn on rank 1
      "4k3/8/8/8/8/8/8/4K2r b - - 0 1",                                // white in check, black to move
      "4k3/8/8/8/8/3n1n2/8/4K3 w - - 0 1",                             // two knights check
      "4k3/8/8/8/8/8/8/4K3 w - - 0 301",                               // move number too large
      "4k3/8/8/8/8/8/8/4K3 w - - 0 9999",
      long_text.c_str(),                                               // longer than the buffer
  };
  // Every refusal must come from both fen_error and set_fen. The snapshot comparison demands that
  // a refused text changes nothing, so all checks have to finish before the board is written.
  for (const char* fen : bad) {
    EXPECT_NE(fen_error(fen), nullptr) << fen;
    EXPECT_FALSE(set_fen(b, fen)) << fen;
    EXPECT_TRUE(Snapshot(b) == before) << fen;
  }
}

TEST(Fen, SetUpRecordDescribesTheCheck) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  // In these cases, a lone pawn check is stored as CHECK_DIRECT and a lone rook check as
  // CHECK_DISCOVERED. A double check sets both bits, whether its second checker is a knight or a
  // bishop.
  struct Case { const char* fen; int checks; } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 5 30", CHECK_DIRECT},
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", CHECK_DISCOVERED},
      {"4k3/8/8/8/8/3n4/8/r3K3 w - - 0 1", CHECK_DIRECT | CHECK_DISCOVERED},
      {"4k3/8/8/8/1b6/8/8/r3K3 w - - 0 1", CHECK_DIRECT | CHECK_DISCOVERED},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(set_fen(b, c.fen));
    // set_fen leaves one setup record just below hist_ply and starts the game there, so
    // game_first_ply equals hist_ply.
    EXPECT_EQ(b->hist_stack[b->hist_ply - 1].checks, c.checks) << c.fen;
    EXPECT_EQ(b->game_first_ply, b->hist_ply);
  }
}

TEST(MakeMove, RandomGamesRestoreTheWholeState) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  std::mt19937 rng(12345);
  Move legal[MAX_MOVES];
  for (const char* fen : kPositions) {
    for (int game = 0; game < 20; game++) {
      ASSERT_TRUE(set_fen(b, fen));
      std::vector<Snapshot> trail;
      for (int i = 0; i < 120; i++) {
        // The seed is fixed, so every run plays the same games. The trail holds the snapshot taken
        // before each move for comparison during the unwind.
        int n = gen_legal_moves(b, legal);
        if (n == 0) break;
        trail.emplace_back(b);
        make_move(b, legal[rng() % n]);
        expect_consistent(b);
        // A null move now and then exercises its own record.
        if (rng() % 8 == 0 && !in_check(b)) {
          u64 key = b->hash_key;
          make_null_move(b);
          unmake_null_move(b);
          ASSERT_EQ(b->hash_key, key);
        }
      }
      // Unmaking in reverse order must reproduce each earlier snapshot exactly, list order
      // included.
      while (!trail.empty()) {
        unmake_move(b);
        ASSERT_TRUE(Snapshot(b) == trail.back()) << fen << " game " << game;
        trail.pop_back();
      }
    }
  }
}

TEST(MakeMove, UnmakeOnACopyLeavesTheOriginalAlone) {
  BlockPtr block_a = new_block();
  SearchBlock* a = block_a.get();
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  // Captures in the middle of lists and a capturing promotion.
  ASSERT_TRUE(set_fen(a, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"));
  make_move(a, make_move_word(D2, D4, WPAWN));
  // Black's pawn takes the rook on a1 and promotes to a queen, and White's queen retakes on the
  // next line.
  make_move(a, make_move_word(B2, A1, BPAWN, WROOK, BQUEEN));
  make_move(a, make_move_word(D1, A1, WQUEEN, BQUEEN));
  Snapshot original(a);
  // The copy carries the history needed for unmake. After three unmakes on b, b must equal a
  // freshly set position c, while a keeps the state after the three moves.
  copy_block_state(b, a);
  EXPECT_TRUE(Snapshot(b) == original);
  unmake_move(b);
  unmake_move(b);
  unmake_move(b);
  EXPECT_TRUE(Snapshot(a) == original);
  BlockPtr block_c = new_block();
  SearchBlock* c = block_c.get();
  ASSERT_TRUE(set_fen(c, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"));
  EXPECT_TRUE(Snapshot(b) == Snapshot(c));
}

TEST(MakeMove, CheckKinds) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  struct Case { const char* fen; Move move; int checks; int rev_check; } cases[] = {
      // Castling uncovers the rook on f1.
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", CASTLE_WK, CHECK_DISCOVERED, F1},
      // En passant opens two lines at once.
      {"8/8/4k3/3pP3/2B5/8/8/4RK2 w - d6 0 1", make_move_word(E5, D6, WPAWN, BPAWN) | EP_FLAG,
       CHECK_DOUBLE_DISCOVERED, C4},
      // A promoting pawn does not block its own file.
      {"8/4P3/8/8/8/8/4k3/K7 w - - 0 1", make_move_word(E7, E8, WPAWN, 0, WQUEEN), CHECK_DIRECT, 0},
      {"4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", make_move_word(E4, C3, WKNIGHT), CHECK_DISCOVERED, E1},
      {"4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", make_move_word(E4, D6, WKNIGHT),
       CHECK_DIRECT | CHECK_DISCOVERED, E1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(set_fen(b, c.fen)) << c.fen;
    // rev starts at -1, so the check also proves that move_gives_check always writes it. It holds
    // the square of the uncovering slider, or 0 when the check is direct only.
    int rev = -1;
    EXPECT_EQ(move_gives_check(b, c.move, &rev), c.checks) << c.fen;
    EXPECT_EQ(rev, c.rev_check) << c.fen;
  }
}

TEST(MakeMove, CastlingRightsAndEnPassantKeys) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  set_start_position(b);
  make_move(b, make_move_word(E2, E4, WPAWN));
  EXPECT_EQ(b->ep_square, E3);
  expect_consistent(b);
  make_move(b, make_move_word(G8, F6, BKNIGHT));
  EXPECT_EQ(b->ep_square, 0);
  expect_consistent(b);

  ASSERT_TRUE(set_fen(b, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
  // Rh8 takes the rook on h1, so White loses K and Black loses k. Together with the a-rook's move
  // this leaves only q, and moving the rook back to a1 does not bring Q back.
  make_move(b, make_move_word(A1, A2, WROOK));
  make_move(b, make_move_word(H8, H1, BROOK, WROOK));
  EXPECT_EQ(b->castle_rights, CASTLE_q);
  make_move(b, make_move_word(A2, A1, WROOK));
  EXPECT_EQ(b->castle_rights, CASTLE_q);
  expect_consistent(b);

  // A king step from e1 gives up both white rights at once.
  ASSERT_TRUE(set_fen(b, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
  make_move(b, make_move_word(E1, E2, WKING));
  EXPECT_EQ(b->castle_rights, CASTLE_k | CASTLE_q);
  expect_consistent(b);
}

TEST(MakeMove, NullMovePassesTheTurnOnly) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  // Black is to move with e3 as the en-passant square, fifty at 7 and all rights.
  ASSERT_TRUE(set_fen(b, "r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 7 20"));
  Snapshot before(b);
  make_null_move(b);
  EXPECT_EQ(b->player, WHITE);
  EXPECT_EQ(b->ep_square, 0);
  // The null move clears the en-passant square and removes its file key from the hash. It bumps
  // fifty from 7 to 8 and leaves the rights alone.
  EXPECT_EQ(b->hash_key, before.hash_key ^ ep_keys[file_of(E3)]);
  EXPECT_EQ(b->fifty, 8);
  EXPECT_EQ(b->castle_rights, before.castle_rights);
  EXPECT_FALSE(in_check(b));
  unmake_null_move(b);
  EXPECT_TRUE(Snapshot(b) == before);
}

TEST(MakeMove, CapturePromotionHeadsItsNewList) {
  BlockPtr block = new_block();
  SearchBlock* b = block.get();
  // The pawn takes the middle one of three black rooks and becomes a queen.
  ASSERT_TRUE(set_fen(b, "r1r1k3/1P6/8/8/r7/8/8/3QK3 w - - 0 1"));
  // A8 is the middle node of the black rook list, which runs C8, A8, A4.
  ASSERT_EQ(list_of(b, BROOK), (std::vector<int>{C8, A8, A4}));
  Snapshot before(b);
  make_move(b, make_move_word(B7, A8, WPAWN, BROOK, WQUEEN));
  // The promoted queen goes to the head of its list, ahead of D1. The captured rook's node is
  // unlinked with the remaining order kept, and unmake must splice both lists back exactly.
  EXPECT_EQ(list_of(b, WQUEEN), (std::vector<int>{A8, D1}));
  EXPECT_EQ(list_of(b, BROOK), (std::vector<int>{C8, A4}));
  EXPECT_TRUE(list_of(b, WPAWN).empty());
  expect_consistent(b);
  unmake_move(b);
  EXPECT_TRUE(Snapshot(b) == before);
}
