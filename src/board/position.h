// position.h - the search context (SearchBlock) with its position held three
// ways (0x88 board, piece lists, bitboards), the history records that make
// every move reversible, and the operations that build a position.
#pragma once


#include "board/types.h"
#include "eval/pawn_record.h"
#include "platform/platform.h"
#include "search/ply_record.h"

struct PieceListNode {
  int sq;
  PieceListNode* prev;
  PieceListNode* next;
};

// Check kinds of HistoryRecord::checks.
enum { CHECK_NONE = 0, CHECK_DIRECT = 1, CHECK_DISCOVERED = 2, CHECK_DOUBLE_DISCOVERED = 4 };

// The state before one half-move. List predecessors are kept as squares (-1
// for none) rather than node pointers, so a history copied into another block
// unmakes there against that block's own nodes.
struct HistoryRecord {
  Move move;
  int castle_rights;
  int ep_square;
  int fifty;
  int checks;
  int rev_check;
  int cap_prev;
  int promo_prev;
  ScorePair piece_square_sum[2];
  u64 occupied;
  u64 hash_key;
  u64 pawn_hash_key;
  u64 pieces_bb[2];
  u64 pawns_bb[2];
};

struct SearchBlock {
  // Position.
  int* board;  // board_storage + 36
  PlyRecord* cur_ply_rec;
  int player;
  int opponent;
  int castle_rights;
  int ep_square;
  int fifty;
  int hist_ply;
  // hist_ply of the set-up position: no record below it is a move of this
  // game, so repetition scans and take-backs stop here.
  int game_first_ply;
  int ply;
  int split_ply;
  int pawn_count[2];
  int piece_material[2];
  int piece_count[15];
  int total_pieces;
  u64 occupied;
  u64 pieces_bb[2];
  u64 pawns_bb[2];
  u64 hash_key;
  u64 pawn_hash_key;
  ScorePair piece_square_sum[2];
  int board_storage[192];
  PieceListNode* sq_node[128];
  PieceListNode* piece_list[15];
  // hist_stack points one record into hist_records, so that the record below
  // the set-up position (which says whether the side to move is in check)
  // exists even for a game that starts at half-move 0.
  HistoryRecord* hist_stack;
  HistoryRecord hist_records[MAX_HISTORY + 1];

  // Search.
  PlyRecord ply_stack[MAX_PLY];
  PawnRecord pawn_record;
  u64 nodes;
  u64 qnodes;
  u64 time_check_at;
  u64 message_check_at;
  u64 eval_count;  // past 2^31 within an hour of analysis, as nodes are
  u64 lazy_eval_count;
  int split_count;
  int bad_split_count;
  int vorn_probe_count;
  std::atomic<int> stopped;
  std::atomic<bool> in_use;
  int thread_index;
  SearchBlock* parent;
  PlatformLock lock;
  int worker_count;
  SearchBlock* workers[MAX_THREADS];
  int worker_host_count;
  int worker_hosts[MAX_HOSTS];
  // A worker process's move of this split node was lost (taken off without
  // an answer, its answer refused, or a stopped answer while the node was
  // not stopped): the node's result lacks that move and is not stored.
  int lost_host_moves;
};

extern const u64 piece_keys[14][64];
extern const u64 castle_keys[16];
extern const u64 ep_keys[8];

extern int new_position_flag;
extern int book_hply;

// Constructs a block: guard cells, list nodes, sentinel, split fields.
void init_search_block(SearchBlock* b);
// Releases what init_search_block acquired (list nodes, lock), for a block
// whose record is freed.
void destroy_search_block(SearchBlock* b);
// Rebuilds every derived field from board, castle_rights and ep_square.
void init_position_state(SearchBlock* b);
void set_start_position(SearchBlock* b);
void mirror_board(SearchBlock* b);
// Makes dst a copy of src as far as a search needs it (lists in src's order).
void copy_block_state(SearchBlock* dst, const SearchBlock* src);

// Side to move is in check when the last record says the move gave check.
inline bool in_check(const SearchBlock* b) { return b->hist_stack[b->hist_ply - 1].checks != 0; }

// The squares of side by's men that attack square k on a 0x88 board with
// the given occupancy (slow: for set-up and tests). Returns their count and
// stores at most 16 of them.
int find_checkers(const int* board, u64 occupied, int by, int k, int* out);

// Recomputes the check kind of the side to move from scratch and stores it in
// the record below the current ply (used when a position is set up).
void write_setup_record(SearchBlock* b);

// Make and unmake.
int move_gives_check(const SearchBlock* b, Move m, int* rev_check);
void make_move(SearchBlock* b, Move m);
void unmake_move(SearchBlock* b);
void make_null_move(SearchBlock* b);
void unmake_null_move(SearchBlock* b);

// FEN. A set-up position keeps room in the history for the rest of the game
// and a full search above it, so move numbers beyond this are refused.
enum { FEN_BUFFER_SIZE = 128, MAX_FEN_MOVE_NUMBER = 300 };
extern char initial_fen[FEN_BUFFER_SIZE];
// Reads a FEN. Malformed text or an impossible position is refused: the
// block is left as it was, the reason is printed and the result is false.
bool set_fen(SearchBlock* b, const char* fen);
// The reason set_fen would refuse the text, or null when it is accepted.
const char* fen_error(const char* fen);
void get_fen(const SearchBlock* b, char* buffer);
void print_board(const SearchBlock* b);
