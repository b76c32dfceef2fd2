// think.h - choosing the move to play: the search of one position by
// iterative deepening over the root moves, the root search of one
// iteration, the thinking line, and the root message the other processes
// of a run get before each search.
#pragma once

#include "board/position.h"
#include "search/cluster.h"

// The depth of the current iteration in plies (1 while think prepares).
extern int iteration_depth;
// The score of the latest root move that became best in a search of the
// engine's own (not pondering, not looking for a ponder move).
extern int last_root_score;
// 1 when last_root_score was written by the latest think: book moves,
// single replies, bitbase decisions and stopped first iterations leave it 0,
// so they never count toward resigning.
extern int root_score_fresh;
// 1 when the root position is in the bitbases (moves filtered and ordered
// by their bitbase scores).
extern int root_bitbase_mode;
// Nodes spent below each root move, summed over one think; they travel
// with their moves when the list is re-ordered.
extern u64 root_node_counts[MAX_MOVES];

// The move to play in b's position (b is main_block at ply 0, just filled
// from game_block), 0 when there is no legal move. Ply 0's pv holds the
// principal variation afterwards. A stopped search leaves b inside the
// search: the caller fills it again before the next one.
Move think(SearchBlock* b);

// Fills ply 0's list with the legal moves of b's position in generation
// order. In bitbase mode (root_value the root's bitbase answer) each move
// gets its bitbase score and a move that falls more than 1000 below the
// root's value is dropped; a failed probe ends bitbase mode, and that move
// and the later ones keep score 0.
void generate_root_moves(SearchBlock* b, int root_value);

// One iteration over the root moves with the window and depth of ply 0's
// record; the result in that record. Returns at once, the root move still
// made, when abort_search is set.
void search_root(SearchBlock* b);

// One thinking line for ply 0's principal variation (none in the
// test-suite style).
void print_pv_line(SearchBlock* b, int score);

// A score as the thinking line shows it: mate scores as 10000 - n (or
// n - 10000) with n plies to mate from the node at ply.
int printed_score(int score, int ply);

// Fills the root message: the position some half-moves back (as many as
// the fifty-move and repetition tests may look at, never below the game's
// first recorded ply, never more than the message holds) and the moves
// since. b ends in its own position again.
void build_init_message(SearchBlock* b, InitMessage* message);

// Stores ply 0's principal variation in the transposition table as
// move-only entries, so that the next iteration searches it first: each
// move is made on b and all are taken back afterwards. A move that does
// not fit the position ends the line there, unstored.
void plant_principal_variation(SearchBlock* b);
