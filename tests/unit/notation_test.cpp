// notation_test.cpp - move text: square names, coordinate and long algebraic
// output, coordinate input of any length, user-move completion, SAN reading
// and the legal-move listing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/notation.h"
#include "board/position.h"
#include "test_blocks.h"

namespace {

// An empty fixture: each test builds its own blocks and buffers, so nothing carries from one test
// to the next.
class NotationTest : public ::testing::Test {};

// The listing test compares fen_of's output with this text exactly, so it must stay in the form
// fen_of writes.
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Captured piece and promotion default to 0, so a quiet, non-promoting move needs only its squares
// and piece.
Move mv(int from, int to, int piece, int captured = 0, int promotion = 0) {
  return make_move_word(from, to, piece, captured, promotion);
}

// Copies a word into a heap block of exactly its size, so that a read past
// its terminator is a read past the block (caught by the sanitizer build).
Move coord_of_exact(const std::string& word) {
  // The block holds the word and its terminator and nothing more, so any read beyond the
  // terminator leaves the allocation.
  std::unique_ptr<char[]> text(new char[word.size() + 1]);
  memcpy(text.get(), word.c_str(), word.size() + 1);
  // A nonzero seed: every failing case expects 0, so a parse that returned without writing through
  // the pointer would show up as a mismatch.
  Move m = 0xDEADBEEF;
  Move r = coord_to_move(&m, text.get());
  // The returned word must equal the one stored through the pointer, on success and on failure
  // alike.
  EXPECT_EQ(r, m);
  EXPECT_EQ(word, std::string(text.get())) << "the caller's text must not change";
  return m;
}

TEST_F(NotationTest, SquareNamesRoundTrip) {
  // Squares are numbered in a 128-slot layout and off_board skips the gaps. Each remaining square
  // must print as exactly two characters and parse back to itself, both as the return value and
  // through back.
  for (int sq = 0; sq < 128; sq++) {
    if (off_board(sq)) continue;
    char text[SQ_TEXT_SIZE];
    sq_to_str(sq, text);
    EXPECT_EQ(2u, strlen(text));
    int back = -1;
    EXPECT_EQ(sq, str_to_sq(text, &back));
    EXPECT_EQ(sq, back);
  }
  char text[SQ_TEXT_SIZE];
  // The round trip alone would pass with files or ranks mirrored; this fixes the orientation, with
  // E4 printing as "e4".
  sq_to_str(E4, text);
  EXPECT_STREQ("e4", text);
}

// Each row pairs a move word with its coordinate and long algebraic text. Long text puts a piece
// letter before non-pawn moves, 'x' when a piece is captured, and '=' with a letter on promotion.
// Coordinate text appends the promotion letter in upper case for either colour. The zero word
// prints as a1a1, with '_' in the piece slot.
TEST_F(NotationTest, WritesCoordinateAndLongAlgebraicText) {
  struct Case {
    Move move;
    const char* coord;
    const char* lan;
  } cases[] = {
      {mv(E2, E4, WPAWN), "e2e4", "e2-e4"},
      {mv(G1, F3, WKNIGHT), "g1f3", "Ng1-f3"},
      {mv(B8, C6, BKNIGHT), "b8c6", "Nb8-c6"},
      {mv(F1, B5, WBISHOP, BPAWN), "f1b5", "Bf1xb5"},
      {mv(E7, E8, WPAWN, 0, WQUEEN), "e7e8Q", "e7-e8=Q"},
      {mv(A2, A1, BPAWN, 0, BKNIGHT), "a2a1N", "a2-a1=N"},
      {mv(F7, G8, WPAWN, BKNIGHT, WKNIGHT), "f7g8N", "f7xg8=N"},
      {mv(B2, C1, BPAWN, WROOK, BBISHOP), "b2c1B", "b2xc1=B"},
      {0x10C60000u | E5 | D6 << 8, "e5d6", "e5xd6"},
      {0x106C0000u | D4 | E3 << 8, "d4e3", "d4xe3"},
      {CASTLE_WK, "e1g1", "Ke1-g1"},
      {CASTLE_WQ, "e1c1", "Ke1-c1"},
      {CASTLE_BK, "e8g8", "Ke8-g8"},
      {CASTLE_BQ, "e8c8", "Ke8-c8"},
      {0, "a1a1", "_a1-a1"},
  };
  // Buffers use the named size constants, the same sizes any caller of the writers would allocate.
  for (const Case& c : cases) {
    char coord[COORD_TEXT_SIZE];
    char lan[LAN_TEXT_SIZE];
    move_to_coord(c.move, coord);
    move_to_lan(c.move, lan);
    EXPECT_STREQ(c.coord, coord) << std::hex << c.move;
    EXPECT_STREQ(c.lan, lan) << std::hex << c.move;
  }
}

// These words need not be real moves, so every bit field may hold an out-of-range value.
TEST_F(NotationTest, AnyWordFitsTheTextBuffers) {
  const Move words[] = {0xFFFFFFFFu, 0x0FFFFFFFu, 0xDEADBEEFu, 0x7F7F7F7Fu};
  for (Move m : words) {
    char coord[COORD_TEXT_SIZE + 1];
    char lan[LAN_TEXT_SIZE + 1];
    // A guard byte sits just past each buffer and must survive. strlen below the size proves the
    // terminator landed inside.
    coord[COORD_TEXT_SIZE] = lan[LAN_TEXT_SIZE] = '#';
    move_to_coord(m, coord);
    move_to_lan(m, lan);
    EXPECT_EQ('#', coord[COORD_TEXT_SIZE]);
    EXPECT_EQ('#', lan[LAN_TEXT_SIZE]);
    EXPECT_LT(strlen(coord), (size_t)COORD_TEXT_SIZE);
    EXPECT_LT(strlen(lan), (size_t)LAN_TEXT_SIZE);
  }
}

// A word holds the from square in its low byte and the to square shifted by 8; a promotion is an
// uncoloured piece shifted by 24. Letters are read case-insensitively. After four characters, only
// a promotion letter is read; other trailing text such as "x", "k" or "%s" is ignored. A wrong
// square, a wrong shape or an empty word gives 0, whatever its length.
TEST_F(NotationTest, ReadsCoordinateText) {
  const Move e2e4 = E2 | E4 << 8;
  struct Case {
    std::string text;
    Move expected;
  } cases[] = {
      {"e2e4", e2e4},
      {"E2E4", e2e4},
      {"e2E4", e2e4},
      {"e2e4x", e2e4},
      {"e2e4k", e2e4},
      {"e2e4%s%n%s", e2e4},
      {"e2e4" + std::string(10000, 'q'), e2e4 | (Move)QUEEN << 24},
      {"e7e8q", E7 | E8 << 8 | (Move)QUEEN << 24},
      {"e7e8Q", E7 | E8 << 8 | (Move)QUEEN << 24},
      {"a2a1n", A2 | A1 << 8 | (Move)KNIGHT << 24},
      {"h7g8R", H7 | G8 << 8 | (Move)ROOK << 24},
      {"b2b1b", B2 | B1 << 8 | (Move)BISHOP << 24},
      {"a1h8", A1 | H8 << 8},
      // Malformed words of every length give 0.
      {"", 0},
      {"e", 0},
      {"e2", 0},
      {"e2e", 0},
      {"E2E", 0},
      {"%", 0},
      {"%s%n", 0},
      {"hello", 0},
      {"e9e4", 0},
      {"e2e0", 0},
      {"i2i4", 0},
      {"e2 e4", 0},
      {"2e4e", 0},
      {std::string(10000, 'e'), 0},
      {std::string(10000, '%'), 0},
  };
  // Only the first 20 characters go into failure messages, which keeps the 10000-character words
  // readable.
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, coord_of_exact(c.text)) << "word '" << c.text.substr(0, 20) << "'";
  }
  // A null text still clears the output word, here from 1 to 0, and returns 0.
  Move m = 1;
  EXPECT_EQ(0u, coord_to_move(&m, nullptr));
  EXPECT_EQ(0u, m);
}

// coord_to_move yields only the squares and an optional promotion. complete_user_move matches them
// against the legal moves and fills in piece, capture and castling. On failure the expected column
// holds what is left in m. Several rows show that legality is checked, not just piece movement: a
// pinned knight cannot move, a king cannot step onto a guarded square, and a promotion without a
// letter fails rather than defaulting.
TEST_F(NotationTest, CompletesUserMovesAgainstLegalMoves) {
  const char* castles_w = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* castles_b = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const char* promo_w = "2r4k/1P2P3/8/8/8/8/8/4K3 w - - 0 1";
  const char* promo_b = "4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1";
  const char* ep_w = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
  const char* pinned = "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1";
  const char* guarded = "4k3/3r4/8/8/8/8/8/4K3 w - - 0 1";
  struct Case {
    const char* fen;
    const char* word;
    bool ok;
    Move expected;  // the completed word, or the word as left on failure
  } cases[] = {
      {START, "e2e4", true, mv(E2, E4, WPAWN)},
      {START, "E2E4", true, mv(E2, E4, WPAWN)},
      {START, "e2e4x", true, mv(E2, E4, WPAWN)},
      {START, "g1f3", true, mv(G1, F3, WKNIGHT)},
      {START, "e2e5", false, E2 | E5 << 8},
      {START, "e7e5", false, E7 | E5 << 8},
      {START, "e1g1", false, E1 | G1 << 8},
      {START, "e2e4q", false, E2 | E4 << 8 | (Move)WQUEEN << 24},
      {START, "hello", false, 0},
      {START, "e9e4", false, 0},
      {START, "i2i4", false, 0},
      {castles_w, "e1g1", true, CASTLE_WK},
      {castles_w, "e1c1", true, CASTLE_WQ},
      {castles_w, "h1h8", true, mv(H1, H8, WROOK, BROOK)},
      {castles_b, "e8g8", true, CASTLE_BK},
      {castles_b, "E8C8", true, CASTLE_BQ},
      {promo_w, "e7e8q", true, mv(E7, E8, WPAWN, 0, WQUEEN)},
      {promo_w, "e7e8Q", true, mv(E7, E8, WPAWN, 0, WQUEEN)},
      {promo_w, "e7e8n", true, mv(E7, E8, WPAWN, 0, WKNIGHT)},
      {promo_w, "e7e8r", true, mv(E7, E8, WPAWN, 0, WROOK)},
      {promo_w, "e7e8b", true, mv(E7, E8, WPAWN, 0, WBISHOP)},
      {promo_w, "b7c8r", true, mv(B7, C8, WPAWN, BROOK, WROOK)},
      {promo_w, "b7b8n", true, mv(B7, B8, WPAWN, 0, WKNIGHT)},
      {promo_w, "e7e8", false, E7 | E8 << 8},
      {promo_b, "a2a1n", true, mv(A2, A1, BPAWN, 0, BKNIGHT)},
      {promo_b, "a2a1q", true, mv(A2, A1, BPAWN, 0, BQUEEN)},
      {promo_b, "a2b1q", true, mv(A2, B1, BPAWN, WKNIGHT, BQUEEN)},
      {promo_b, "a2b1b", true, mv(A2, B1, BPAWN, WKNIGHT, BBISHOP)},
      {promo_b, "a2a1", false, A2 | A1 << 8},
      {ep_w, "e5d6", true, 0x10C60000u | E5 | D6 << 8},
      {pinned, "e2c3", false, E2 | C3 << 8},
      {pinned, "e1d1", true, mv(E1, D1, WKING)},
      {guarded, "e1d1", false, E1 | D1 << 8},
      {guarded, "e1f1", true, mv(E1, F1, WKING)},
  };
  // Each case checks that the position and its hash key are unchanged, so completion must leave
  // the board exactly as it found it.
  for (const Case& c : cases) {
    BlockPtr b = block_at(c.fen);
    std::string before = fen_of(b.get());
    u64 key = b->hash_key;
    Move m = 0;
    // The parse result is ignored. A malformed word leaves m at 0, which completion then rejects.
    coord_to_move(&m, c.word);
    EXPECT_EQ(c.ok, complete_user_move(b.get(), &m)) << c.fen << " " << c.word;
    EXPECT_EQ(c.expected, m) << std::hex << c.fen << " " << c.word;
    EXPECT_EQ(before, fen_of(b.get()));
    EXPECT_EQ(key, b->hash_key);
  }
}

// Making the completed castling word moves the rook to f1 as well, drops white's rights and
// advances the halfmove clock to 1.
TEST_F(NotationTest, CompletedUserMoveCanBeMade) {
  BlockPtr b = block_at("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  Move m = 0;
  coord_to_move(&m, "e1g1");
  ASSERT_TRUE(complete_user_move(b.get(), &m));
  make_move(b.get(), m);
  EXPECT_EQ("r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1", fen_of(b.get()));
}

// A leading move number or junk before the move is skipped, '+' and '#' suffixes are ignored, and
// the piece letter may be lower case. An ambiguous move without disambiguation takes the first
// match in generation order, and illegal moves never match. For example, Nc3 resolves to b1
// because the e2 knight is pinned. A promotion without a letter, or with '_', becomes a queen.
// Castling accepts O, o or 0 but not a mixture, and with the king on f1 "O-O" matches the plain
// king move to g1.
TEST_F(NotationTest, ParsesStandardAlgebraicText) {
  const char* knights = "1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1";
  const char* rooks = "4R3/7k/8/8/8/8/8/K3R3 w - - 0 1";
  const char* queens = "1k6/8/8/8/4Q2Q/8/K7/7Q w - - 0 1";
  const char* promo = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
  const char* castles_w = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* castles_b = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const char* king_f1 = "4k3/8/8/8/8/8/8/5K1R w - - 0 1";
  const char* no_rights = "4k3/8/8/8/8/8/8/4K2R w - - 0 1";
  const char* pinned_first = "4r2k/8/8/8/8/8/4N3/1N2K3 w - - 0 1";
  const char* capture = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
  const char* ep_w = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
  const Move nf3 = mv(G1, F3, WKNIGHT);
  struct Case {
    const char* fen;
    std::string text;
    Move expected;  // 0: no match
  } cases[] = {
      {START, "e4", mv(E2, E4, WPAWN)},
      {START, "e3", mv(E2, E3, WPAWN)},
      {START, "Nf3", nf3},
      {START, "nf3", nf3},
      {START, "Nf3+", nf3},
      {START, "Nf3#", nf3},
      {START, "Ngf3", nf3},
      {START, "N1f3", nf3},
      {START, "Ng1f3", nf3},
      {START, "Nxf3", nf3},
      {START, "12.Nf3", nf3},
      {START, std::string(5000, '%') + "Nf3", nf3},
      {START, "Nbf3", 0},
      {START, "e5", 0},
      {START, "Ke2", 0},
      {START, "Q", 0},
      {START, "", 0},
      {START, "+", 0},
      {START, "e", 0},
      {START, std::string(5000, 'Q'), 0},
      {START, "%s%n", 0},
      // Disambiguation by file, rank or both; without it the first in
      // generation order wins.
      {knights, "Nbd7", mv(B8, D7, BKNIGHT)},
      {knights, "Nfd7", mv(F6, D7, BKNIGHT)},
      {knights, "Nd7", mv(B8, D7, BKNIGHT)},
      {rooks, "R1e4", mv(E1, E4, WROOK)},
      {rooks, "R8e4", mv(E8, E4, WROOK)},
      {rooks, "Re4", mv(E8, E4, WROOK)},
      {queens, "Qh4e1", mv(H4, E1, WQUEEN)},
      {queens, "Qh1e1", mv(H1, E1, WQUEEN)},
      {queens, "Qe4e1", mv(E4, E1, WQUEEN)},
      {queens, "Q1e1", mv(H1, E1, WQUEEN)},
      {queens, "Qee1", mv(E4, E1, WQUEEN)},
      {queens, "Qe1", mv(H4, E1, WQUEEN)},
      {pinned_first, "Nc3", mv(B1, C3, WKNIGHT)},
      {pinned_first, "Nec3", 0},
      // Promotions: without a letter the queen, the first in generation order.
      {promo, "e8", mv(E7, E8, WPAWN, 0, WQUEEN)},
      {promo, "e8=Q", mv(E7, E8, WPAWN, 0, WQUEEN)},
      {promo, "e8=q", mv(E7, E8, WPAWN, 0, WQUEEN)},
      {promo, "e8=Q+", mv(E7, E8, WPAWN, 0, WQUEEN)},
      {promo, "e8=_", mv(E7, E8, WPAWN, 0, WQUEEN)},
      {promo, "e8=N", mv(E7, E8, WPAWN, 0, WKNIGHT)},
      {promo, "e8=B", mv(E7, E8, WPAWN, 0, WBISHOP)},
      {promo, "exd8=R", mv(E7, D8, WPAWN, BROOK, WROOK)},
      {promo, "exd8", mv(E7, D8, WPAWN, BROOK, WQUEEN)},
      {promo, "exd8=N+", mv(E7, D8, WPAWN, BROOK, WKNIGHT)},
      {promo, "e8=X", 0},
      {promo, "e8=", 0},
      {promo, "e8=+", 0},
      {promo, "e8=K", 0},
      {capture, "exd5", mv(E4, D5, WPAWN, BPAWN)},
      {capture, "dxe4", 0},
      {ep_w, "exd6", 0x10C60000u | E5 | D6 << 8},
      // Castling spellings.
      {castles_w, "O-O", CASTLE_WK},
      {castles_w, "o-o", CASTLE_WK},
      {castles_w, "0-0", CASTLE_WK},
      {castles_w, "O-O+", CASTLE_WK},
      {castles_w, "O-O-O", CASTLE_WQ},
      {castles_w, "0-0-0#", CASTLE_WQ},
      {castles_w, "o-o-o", CASTLE_WQ},
      {castles_w, "O-o", 0},
      {castles_w, "O-0", 0},
      {castles_w, "O-O-", 0},
      {castles_w, "Kg1", 0},
      {castles_w, "Kc1", 0},
      {castles_w, "Kf1", mv(E1, F1, WKING)},
      {castles_b, "O-O", CASTLE_BK},
      {castles_b, "0-0-0", CASTLE_BQ},
      {king_f1, "O-O", mv(F1, G1, WKING)},
      {no_rights, "O-O", 0},
  };
  for (const Case& c : cases) {
    BlockPtr b = block_at(c.fen);
    std::string before = fen_of(b.get());
    std::string text = c.text;
    // m is checked only on success; after a failed parse the test makes no demand on its contents.
    Move m = 0xDEADBEEF;
    bool ok = parse_san_move(b.get(), &m, text.c_str());
    std::string shown = c.text.substr(0, 20);
    EXPECT_EQ(c.expected != 0, ok) << c.fen << " '" << shown << "'";
    if (c.expected) {
      EXPECT_EQ(c.expected, m) << std::hex << c.fen << " '" << shown << "'";
    }
    // The text is parsed from a local copy and compared afterwards, so the parser must not write
    // into it.
    EXPECT_EQ(c.text, text);
    EXPECT_EQ(before, fen_of(b.get()));
  }
}

std::vector<std::string> listing_of(SearchBlock* b) {
  // The listing goes to stdout and is captured here and split into lines, each without its line
  // end.
  testing::internal::CaptureStdout();
  print_legal_moves(b);
  std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(out.substr(start, nl - start));
  // start ends one past the last line end it found, so equality means no text follows the final
  // line end.
  EXPECT_EQ(out.size(), start) << "output ends with a line end";
  return lines;
}

TEST_F(NotationTest, ListsLegalMovesInGenerationOrder) {
  BlockPtr b = block_at(START);
  // Generation order: knight moves first, g1 before b1, then pawns from the h-file to the a-file,
  // with the single push before the double.
  std::vector<std::string> expected = {
      "Ng1-h3", "Ng1-f3", "Nb1-c3", "Nb1-a3", "h2-h3", "h2-h4", "g2-g3",
      "g2-g4",  "f2-f3",  "f2-f4",  "e2-e3",  "e2-e4", "d2-d3", "d2-d4",
      "c2-c3",  "c2-c4",  "b2-b3",  "b2-b4",  "a2-a3", "a2-a4"};
  EXPECT_EQ(expected, listing_of(b.get()));
  EXPECT_EQ(START, fen_of(b.get()));
}

TEST_F(NotationTest, ListsOnlyLegalMoves) {
  struct Case {
    const char* fen;
    // Mate and stalemate both list nothing; the printer does not tell the two apart.
    size_t count;  // as counted by an independent engine's perft 1
  } cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", 4},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0},  // mate
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},  // stalemate
  };
  for (const Case& c : cases) {
    BlockPtr b = block_at(c.fen);
    EXPECT_EQ(c.count, listing_of(b.get()).size()) << c.fen;
    // Printing the moves must leave the position unchanged.
    EXPECT_EQ(c.fen, fen_of(b.get()));
  }
}

}  // namespace
