// cluster_checks.cpp - the checks every message from another process
// passes before it is acted on, and the start-up limits of a run.

#include "search/cluster_checks.h"

#include <cstring>

#include "board/attacks.h"
#include "board/legality.h"

// Each tag has one size rule: INIT exactly its record, SPLIT and MERGE anywhere from their fixed
// head up to the whole record (the path or PV may be short), and every other tag no payload at
// all. For example, a SPLIT with path_length 3 must be at least 40 + 12 = 52 bytes.
bool message_size_fits(int tag, int bytes) {
  switch (tag) {
    case INIT:
      return bytes == (int)sizeof(InitMessage);
    case SPLIT:
      return bytes >= SPLIT_FIXED_BYTES && bytes <= (int)sizeof(SplitMessage);
    case MERGE:
      return bytes >= MERGE_FIXED_BYTES && bytes <= (int)sizeof(MergeMessage);
    default:
      return bytes == 0;
  }
}

// The FEN's terminator is found before fen_error reads it, so the parse stays within the 128 chars
// received.
const char* init_message_fault(const InitMessage* m) {
  if (!memchr(m->fen, '\0', sizeof m->fen)) return "the FEN has no end";
  if (m->count < 0 || m->count > INIT_MAX_MOVES) return "the move count is out of range";
  if (fen_error(m->fen)) return "the FEN is refused";
  return nullptr;
}

// path_length is bounded before bytes is tested against it, so 40 + 4 * path_length stays small.
// For example, path_length 5 needs at least 60 bytes.
const char* split_message_fault(const SplitMessage* m, int bytes) {
  // The node searched stands at ply path_length, and the ply stack ends
  // at MAX_PLY - 1.
  if (m->path_length < 1 || m->path_length > MAX_PLY - 1) return "the path length is out of range";
  if (bytes < SPLIT_FIXED_BYTES + 4 * m->path_length) return "the path is longer than the message";
  const int deepest = MAX_PLY * UNITS_PER_PLY;
  if (m->depth < -deepest || m->depth > deepest) return "the depth is out of range";
  if (m->alpha < -MATE_SCORE || m->beta > MATE_SCORE || m->alpha >= m->beta) return "the window is wrong";
  if (m->node_type < PV_NODE || m->node_type > ALL_NODE) return "the node type is unknown";
  if (m->search_state != TRY_NULL) return "the search state is not the start of a node";
  if (m->extended != 0 && m->extended != 1) return "the extension flag is not 0 or 1";
  if (m->reduction < 0 || m->reduction > deepest) return "the reduction is out of range";
  return nullptr;
}

// The counters are checked even for a stopped search. With move 0 the score and PV are not read
// further, so they pass unchecked.
const char* merge_message_fault(const MergeMessage* g, int bytes, int split_ply) {
  if (g->eval_count < 0 || g->lazy_eval_count < 0 || g->split_count < 0 || g->bad_split_count < 0 ||
      g->vorn_probe_count < 0) {
    return "a counter is negative";
  }
  if (g->pv_end < 0 || g->pv_end > MAX_PLY) return "the PV end is out of range";
  if (bytes < MERGE_FIXED_BYTES + 4 * g->pv_end) return "the PV is longer than the message";
  if (g->move == 0) return nullptr;
  // pv_end equal to split_ply is allowed: it means the result carries no PV.
  if (g->pv_end < split_ply) return "the PV ends before the split node";
  if (g->score < -MATE_SCORE || g->score > MATE_SCORE) return "the score is out of range";
  return nullptr;
}

// A pawn on its last rank must name a promotion of the mover's side, and any other move none. A
// castling flag must match one of the four castling words exactly. An en passant capture must take
// the opponent's pawn.
bool is_legal_move_word(SearchBlock* b, Move m) {
  // Bits 0-29 are the whole word; the squares and codes are checked on
  // the board below.
  if (m >> 30) return false;
  if (!is_valid_move(b, m)) return false;
  const int piece = move_piece(m);
  const int kind = piece_kind[piece];
  const int to = move_to(m);
  const int side = b->player;
  const bool last_rank = side == WHITE ? rank_of(to) == 7 : rank_of(to) == 0;
  const int promotion = move_promotion(m);
  if (kind == PAWN && last_rank) {
    const int base = side * 6;
    if (promotion < base + QUEEN || promotion > base + KNIGHT) return false;
  } else if (promotion) {
    return false;
  }
  if ((m & CASTLE_FLAG) && m != CASTLE_WK && m != CASTLE_WQ && m != CASTLE_BK && m != CASTLE_BQ) {
    return false;
  }
  if ((m & EP_FLAG) && move_captured(m) != pawn_code(b->opponent)) return false;
  return leaves_king_safe(b, m);
}

// Several processes need MPI_THREAD_SERIALIZED because more than one thread of a process calls
// MPI, one at a time under mpi_lock.
const char* cluster_start_fault(int size, int provided) {
  if (size > MAX_HOSTS) return "more processes than the 128 a run can hold";
  if (size > 1 && provided < MPI_THREAD_SERIALIZED) {
    return "the MPI library does not grant MPI_THREAD_SERIALIZED, which several processes need";
  }
  return nullptr;
}
