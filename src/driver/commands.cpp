// commands.cpp - the command interpreter.
//   word splitter ........... tokenize_with, tokenize_command
//   argument helpers ........ take_argument, take_required, read_int_argument
//   protocol commands ....... protover .. analyze (table order); the hash
//                             and thread commands are in commands_hash.cpp
//   settings and bitbases ... vorn_path .. pvstyle, the search options
//   tools ................... help, d, mirror, history, moves, perft
//                             ("." and "runsearch": commands_tools.cpp)
//   moves and the tail ...... command_move (the opponent's answer while the
//                             engine ponders), parse_commands

#include "driver/commands.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/diagnostics.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/rules.h"
#include "driver/commands_book.h"
#include "driver/commands_eval.h"
#include "driver/commands_hash.h"
#include "driver/commands_tools.h"
#include "driver/game_loop.h"
#include "driver/startup.h"
#include "driver/startup_hooks.h"
#include "eval/bitbase.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "search/records.h"
#include "search/time_control.h"

const char ENGINE_VERSION[] = "2.7.5 XV";

static const char COMMAND_DELIMITERS[] = " =\n\r\t";
// "protover" looks at the bitbase loader at this interval while it waits.
static const unsigned LOADER_POLL_US = 100000;

int tokenize_with(char* text, char** tokens, const char* delimiters) {
  char* state = nullptr;
  int count = 0;
  for (char* word = strtok_r(text, delimiters, &state); word;
       word = strtok_r(nullptr, delimiters, &state)) {
    // Two entries must stay free for the end marks; a longer text is not
    // run in part.
    if (count == MAX_WORDS) {
      tokens[0] = nullptr;
      tokens[1] = nullptr;
      return TOKENS_OVERFLOW;
    }
    tokens[count++] = word;
  }
  tokens[count] = nullptr;
  return count + 1;
}

int tokenize_command(char* text, char** tokens) {
  return tokenize_with(text, tokens, COMMAND_DELIMITERS);
}

const char* take_argument(CommandCall* call) {
  const char* word = call->tokens[call->next];
  if (word) ++call->next;
  return word;
}

// The list may end where a command's argument should stand: then the
// command says so and changes nothing.
static const char* take_required(CommandCall* call, const char* command) {
  const char* word = take_argument(call);
  if (!word) print_message("Error (missing argument): %s\n", command);
  return word;
}

// ---------------------------------------------------------------------------
// Protocol commands

void print_search_option_features() {
  print_message("feature option=\"smp_depth -spin %d 1 10\"\n", smp_depth.load());
  print_message("feature option=\"cluster_depth -spin %d 1 16\"\n", cluster_depth.load());
  print_message("feature option=\"message_poll_nodes -spin %d 10 20000\"\n", message_poll_nodes.load());
  print_message("feature option=\"use_iid -check %d\"\n", use_iid.load());
  print_message("feature option=\"use_singular -check %d\"\n", use_singular.load());
  print_message("feature option=\"singular_margin -spin %d 0 1000\"\n", singular_margin.load());
  print_message("feature option=\"futility_margin -spin %d 0 1000\"\n", futility_margin.load());
}

static CommandOutcome command_protover(CommandCall* call) {
  take_argument(call);
  print_message("feature name=1 myname=\"Kelvaro_%s\"\n", ENGINE_VERSION);
  print_message("feature sigint=0 sigterm=0\n");
  print_message("feature setboard=1 draw=0 colors=0\n");
  print_message("feature smp=0 memory=0 egt=\"kelvaro\"\n");
  print_message("feature option=\"log -check %d\"\n", (int)log_on);
  print_message("feature option=\"clear_hash -button\"\n");
  print_message("feature option=\"resign -spin %d 100 30000\"\n", resign_value);
  print_search_option_features();
  // Only a loader that has started will ever finish; from the configuration
  // file, before it starts, the interface is told at once.
  if (vorn_loader_started) {
    while (!vorn_loading_done) platform_sleep_us(LOADER_POLL_US);
  }
  print_message("feature done=1\n");
  return COMMAND_GO_ON;
}

// Words the protocol sends that ask nothing of this engine.
static CommandOutcome command_nothing(CommandCall*) { return COMMAND_GO_ON; }

static CommandOutcome command_skip_one(CommandCall* call) {
  take_argument(call);
  return COMMAND_GO_ON;
}

static CommandOutcome command_move_now(CommandCall*) {
  abort_search = 1;
  return COMMAND_GO_ON;
}

static CommandOutcome command_name(CommandCall* call) {
  const char* name = take_required(call, "name");
  if (name) print_message("Hello %s!\n", name);
  return COMMAND_GO_ON;
}

static CommandOutcome command_st(CommandCall* call) {
  const char* seconds = take_required(call, "st");
  if (!seconds) return COMMAND_GO_ON;
  time_control.depth_limit = NO_DEPTH_LIMIT;
  time_control.fixed_time = clamp_to_int((long long)read_int_argument(seconds) * 1000);
  return COMMAND_GO_ON;
}

static CommandOutcome command_sd(CommandCall* call) {
  const char* plies = take_required(call, "sd");
  if (!plies) return COMMAND_GO_ON;
  time_control.fixed_time = NO_FIXED_TIME;
  time_control.depth_limit = read_int_argument(plies);
  return COMMAND_GO_ON;
}

// The base time of "level": minutes, or minutes:seconds.
static int level_base_ms(const char* base) {
  const char* colon = strchr(base, ':');
  long long minutes = read_int_argument(base);
  long long seconds = colon ? read_int_argument(colon + 1) : 0;
  return clamp_to_int(minutes * 60000 + seconds * 1000);
}

// The increment of "level" in milliseconds. Interfaces send fractions of a
// second ("level 0 0:10 0.1"), which a whole-number read would drop to 0 and
// so turn an increment game into sudden death.
static int level_increment_ms(const char* increment) {
  double ms = strtod(increment, nullptr) * 1000.0;
  if (!(ms == ms)) return 0;
  if (ms >= (double)INT_MAX) return INT_MAX;
  if (ms <= (double)INT_MIN) return INT_MIN;
  return (int)llround(ms);
}

static CommandOutcome command_level(CommandCall* call) {
  const char* moves = take_required(call, "level");
  const char* base = moves ? take_required(call, "level") : nullptr;
  const char* increment = base ? take_required(call, "level") : nullptr;
  if (!increment) return COMMAND_GO_ON;
  time_control.moves_per_control = read_int_argument(moves);
  time_control.engine_time = level_base_ms(base);
  time_control.increment = level_increment_ms(increment);
  time_control.fixed_time = NO_FIXED_TIME;
  time_control.depth_limit = NO_DEPTH_LIMIT;
  time_control.opponent_time = time_control.engine_time;
  return COMMAND_GO_ON;
}

static CommandOutcome command_time(CommandCall* call) {
  const char* centiseconds = take_required(call, "time");
  if (centiseconds)
    time_control.engine_time = clamp_to_int((long long)read_int_argument(centiseconds) * 10);
  return COMMAND_GO_ON;
}

static CommandOutcome command_otim(CommandCall* call) {
  const char* centiseconds = take_required(call, "otim");
  if (centiseconds)
    time_control.opponent_time = clamp_to_int((long long)read_int_argument(centiseconds) * 10);
  return COMMAND_GO_ON;
}

static CommandOutcome command_hard(CommandCall*) {
  ponder_on = 1;
  return COMMAND_GO_ON;
}

static CommandOutcome command_easy(CommandCall*) {
  ponder_on = 0;
  return COMMAND_GO_ON;
}

static CommandOutcome command_force(CommandCall*) {
  engine_side = NO_SIDE;
  return COMMAND_GO_ON;
}

static CommandOutcome command_exit(CommandCall*) {
  analysis_mode = 0;
  // A search without time limit (analysis, pondering) ends only so.
  if (time_control.pondering) return COMMAND_RETURN_FALSE;
  return COMMAND_GO_ON;
}

static CommandOutcome command_result(CommandCall* call) {
  const char* result = take_required(call, "result");
  if (!result) return COMMAND_GO_ON;
  abort_search = 1;
  if (strcmp(result, "1-0") == 0) {
    game_result = RESULT_WHITE_WINS;
  } else if (strcmp(result, "0-1") == 0) {
    game_result = RESULT_BLACK_WINS;
  } else if (strcmp(result, "1/2-1/2") == 0) {
    game_result = RESULT_DRAW;
  } else {
    game_result = RESULT_NONE;
  }
  // The rest of the list is the result's comment: none of it is a command.
  while (take_argument(call)) {
  }
  print_pgn(&game_block);
  return COMMAND_GO_ON;
}

static CommandOutcome command_quit(CommandCall*) {
  stop_search_for_exit();
  terminate_processes();
  print_message("Bye Bye\n");
  finalize_and_exit(0);
  return COMMAND_RETURN_FALSE;
}

static CommandOutcome command_clear_hash(CommandCall*) {
  request_clear_hash();
  return COMMAND_GO_ON;
}

// A new position in analysis mode is analysed as after a move, also when
// the analysis before it has ended by itself and none is running.
static CommandOutcome position_changed() {
  return analysis_mode ? COMMAND_START_LOOP : COMMAND_GO_ON;
}

static CommandOutcome command_new(CommandCall*) {
  request_clear_hash();
  set_start_position(&game_block);
  game_result = RESULT_NONE;
  engine_side = BLACK;
  // A new game: the last game's bad scores say nothing about this one.
  resign_count = 0;
  return position_changed();
}

static bool starts_with_digit(const char* word) { return word && word[0] >= '0' && word[0] <= '9'; }

// Appends word and one blank to the FEN text; false when it would not fit.
static bool append_fen_word(char* fen, size_t size, size_t* used, const char* word) {
  size_t length = strlen(word);
  if (length + 1 >= size - *used) return false;
  memcpy(fen + *used, word, length);
  *used += length;
  fen[(*used)++] = ' ';
  fen[*used] = '\0';
  return true;
}

static CommandOutcome command_setboard(CommandCall* call) {
  const char* fields[6] = {nullptr};
  // Only a line that ends right after "setboard" lacks its argument; a FEN
  // cut short there is a FEN all the same, refused below with the field it
  // lacks, as any text that is no position.
  if (!(fields[0] = take_required(call, "setboard"))) return COMMAND_GO_ON;
  int count = 1;
  while (count < 4 && (fields[count] = take_argument(call)) != nullptr) count++;
  // The counters are taken only when they are numbers; any other word runs
  // as a command.
  if (count == 4 && starts_with_digit(call->tokens[call->next])) {
    fields[count++] = take_argument(call);
    if (starts_with_digit(call->tokens[call->next])) fields[count++] = take_argument(call);
  }
  char fen[FEN_BUFFER_SIZE];
  size_t used = 0;
  fen[0] = '\0';
  for (int i = 0; i < count; i++) {
    if (!append_fen_word(fen, sizeof fen, &used, fields[i])) {
      print_message("Error (illegal position: text too long, over %d characters): %s\n",
                    (int)FEN_BUFFER_SIZE - 1, "setboard");
      return COMMAND_GO_ON;
    }
  }
  // A refused text leaves the game as it was; set_fen says why.
  if (!set_fen(&game_block, fen)) return COMMAND_GO_ON;
  request_clear_hash();
  game_result = RESULT_NONE;
  return position_changed();
}

// Half-moves below the game's first ply were never played here. True when
// one was taken back.
static bool take_back_half_move() {
  if (game_block.hist_ply <= game_block.game_first_ply) return false;
  unmake_move(&game_block);
  return true;
}

static CommandOutcome command_undo(CommandCall*) {
  return take_back_half_move() ? position_changed() : COMMAND_GO_ON;
}

static CommandOutcome command_remove(CommandCall*) {
  bool taken = take_back_half_move();
  if (take_back_half_move()) taken = true;
  return taken ? position_changed() : COMMAND_GO_ON;
}

static CommandOutcome command_go(CommandCall*) {
  engine_side = game_block.player;
  return COMMAND_START_LOOP;
}

static CommandOutcome command_analyze(CommandCall*) {
  analysis_mode = 1;
  return COMMAND_START_LOOP;
}

// ---------------------------------------------------------------------------
// Settings and bitbases

// The loader builds the library's name in a buffer of its own, so a path
// that could never be loaded is refused here.
static void set_vorn_path(const char* path, const char* command) {
  char library_name[VORN_PATH_SIZE];
  if (!join_vorn_library_path(path, library_name, sizeof library_name)) {
    print_message("Error (path too long for the library's file name): %s\n", command);
    return;
  }
  snprintf(vorn_path, sizeof vorn_path, "%s", path);
}

static CommandOutcome command_vorn_path(CommandCall* call) {
  const char* path = take_required(call, "vorn_path");
  if (path) set_vorn_path(path, "vorn_path");
  return COMMAND_GO_ON;
}

static CommandOutcome command_egtpath(CommandCall* call) {
  const char* kind = take_required(call, "egtpath");
  const char* path = kind ? take_required(call, "egtpath") : nullptr;
  if (path) set_vorn_path(path, "egtpath");
  return COMMAND_GO_ON;
}

static CommandOutcome command_vorn_cache_size(CommandCall* call) {
  const char* megabytes = take_required(call, "vorn_cache_size");
  if (!megabytes) return COMMAND_GO_ON;
  int value = read_int_argument(megabytes);
  // The library takes the size in bytes as an int.
  if (value < 0 || value > VORN_CACHE_MAX_MB) {
    print_message("Error (cache size out of range 0 to %d megabytes): %s\n", (int)VORN_CACHE_MAX_MB,
                  megabytes);
    return COMMAND_GO_ON;
  }
  vorn_cache_size = value;
  return COMMAND_GO_ON;
}

// A setting that takes its one number as it comes.
static CommandOutcome set_int_setting(CommandCall* call, const char* command, int* setting) {
  const char* value = take_required(call, command);
  if (value) *setting = read_int_argument(value);
  return COMMAND_GO_ON;
}

static CommandOutcome command_vorn_load_type(CommandCall* call) {
  return set_int_setting(call, "vorn_load_type", &vorn_load_type);
}

// "log on" or "log 1" wants the log kept; any other word does not. Only the
// flag changes: start-up decides whether the file stays.
static CommandOutcome command_log(CommandCall* call) {
  const char* value = take_required(call, "log");
  if (value) log_on = (strcmp(value, "on") == 0 || strcmp(value, "1") == 0) ? 1 : 0;
  return COMMAND_GO_ON;
}

// The option's name is the word just taken.
static CommandOutcome command_search_option(CommandCall* call) {
  const char* name = call->tokens[call->next - 1];
  if (!call->tokens[call->next]) {
    print_message("Error (missing argument): %s\n", name);
    return COMMAND_GO_ON;
  }
  parse_search_option(call->tokens, name, &call->next);
  return COMMAND_GO_ON;
}

static CommandOutcome command_resign(CommandCall* call) {
  return set_int_setting(call, "resign", &resign_value);
}

static CommandOutcome command_pvstyle(CommandCall* call) {
  return set_int_setting(call, "pvstyle", &pv_style);
}

// ---------------------------------------------------------------------------
// Tools

const char* const help_texts[] = {
    ". -- Send a search status update while analyzing.",
    "? -- Move now.",
    "accepted -- Response to the feature command.",
    "analyze -- Enter analyze mode.",
    "build <pgn> <book> <size> <half_plies> <color>\n\tBuild book from <pgn> file and save it to "
    "<book>.\n\tAllocate <size> book entries during build.\n\tConsider only the first <half_plies> "
    "moves.\n\n\t<color>=white/black postions.\n",
    "book <on/off> -- Turns book usage on/off.",
    "computer -- Inform Kelvaro that the opponent is also a computer chess engine.",
    "d -- Debugging command to print the current board.",
    "easy -- Turn off pondering.",
    "vorn_cache_size -- Set the vorn (endgame bitbase) cache size in megabytes.",
    "vorn_load_type -- Set the vorn load type:\n\t 0 = none\n\t 1 = all 3/4 men\n\t 2 = selective "
    "loading of 5 men (not implemented yet)\n\t 3 = all 5 men\n",
    "vorn_path -- Set the vorn path.",
    "eht -- Set evaluation hash table size in megabytes.",
    "exit -- Leave analysis mode.",
    "force -- Set the engine to play neither color ('force mode'). Stop clocks.",
    "go -- Leave force mode and set the engine to play the color that is on move.",
    "hard -- Turn on pondering (thinking on the opponent's time or permanent brain).",
    "help -- Produce this listing of supported commands.",
    "history -- Debugging command to print game history.",
    "ht -- Set hash table size in megabytes.",
    "level -- level <MPS> <BASE> <INC> {Set time controls}.",
    "log -- 'log on' turns log on and 'log off' turns log off.",
    "merge <book1> <book2> <book> <w1> <w2> -- merge two books with weights <w1> and <w2> and save "
    "restult in book.",
    "mirror -- Debugging command to mirror the current board.",
    "moves -- Debugging command to print all possible moves for the current board.",
    "mt/cores <N>-- Set the number of parallel threads of execution.",
    "mt/cores auto -- Automatically detect number of threads",
    "name -- Tell kelvaro who you are.",
    "new -- Reset the board to the standard chess starting position.",
    "nopost -- do not show thinking.",
    "otim -- otim N {Set a clock that belongs to the opponent in centiseconds.}",
    "perft -- perft <depth> performs a move generation count to <depth>.",
    "pht -- Set pawn hash table size in megabytes.",
    "post -- Show thinking.",
    "protover -- protover <N> {Command sent immediately after the 'xboard' command.}",
    "pvstyle -- syle for pv output.",
    "quit -- The chess engine should immediately exit.",
    "random -- This GnuChess command is ignored.",
    "rejected -- Response to the feature command.",
    "remove -- The user asks to back up full move.",
    "resign <RESIGN_VALUE> -- Sets resign value.",
    "result -- Sets the game result.",
    "runeval -- runeval <epdfile> runs the evalution function on EPD file <epdfile>.",
    "runsearch -- runsearch <epdfile> runs the engine search on EPD file <epdfile>.",
    "score -- score runs the evaluation function on the current position.",
    "sd -- sd <DEPTH> {The engine should limit its thinking to <DEPTH> ply.}",
    "setboard -- setboard <FEN> is used to set up FEN position <FEN>.",
    "st -- st <TIME> {Set time controls search time in seconds.}",
    "time -- time <N> {Set a clock that belongs to the engine in centiseconds.}",
    "undo -- The user asks to back up one half move.",
    "xboard -- Request xboard mode (the default).",
    nullptr,
};

// Straight to standard output: a listing for a person, not for the log.
static CommandOutcome command_help(CommandCall*) {
  for (const char* const* text = help_texts; *text; ++text) {
    fputs(*text, stdout);
    fputc('\n', stdout);
  }
  fflush(stdout);
  return COMMAND_GO_ON;
}

static CommandOutcome command_d(CommandCall*) {
  print_board(&game_block);
  return COMMAND_GO_ON;
}

static CommandOutcome command_mirror(CommandCall*) {
  mirror_board(&game_block);
  return COMMAND_GO_ON;
}

static CommandOutcome command_history(CommandCall*) {
  print_history(&game_block);
  return COMMAND_GO_ON;
}

static CommandOutcome command_moves(CommandCall*) {
  print_legal_moves(&game_block);
  return COMMAND_GO_ON;
}

static CommandOutcome command_perft(CommandCall* call) {
  const char* depth_word = take_required(call, "perft");
  if (!depth_word) return COMMAND_GO_ON;
  int depth = read_int_argument(depth_word);
  // The walk lives on the block's ply stack; deeper would run off it.
  if (depth > MAX_PERFT_DEPTH) {
    print_message("Error (perft depth over %d): %s\n", (int)MAX_PERFT_DEPTH, depth_word);
    return COMMAND_GO_ON;
  }
  // A depth of 0 or less counts one ply, as depth 1 does.
  if (depth < 1) depth = 1;
  clock_t start = clock();
  u64 nodes = perft(&game_block, depth);
  clock_t end = clock();
  print_message("\nnodes %lld\n", (long long)nodes);
  print_message("time %.2f sec\n", (double)(end - start) / CLOCKS_PER_SEC);
  return COMMAND_GO_ON;
}

const CommandRow command_table[] = {
    {"protover", command_protover},
    {"xboard", command_nothing},
    {"computer", command_nothing},
    {"post", command_nothing},
    {"nopost", command_nothing},
    {"random", command_nothing},
    // The words after "option" (NAME=VALUE) run as the command NAME.
    {"option", command_nothing},
    {"?", command_move_now},
    {".", command_status},
    {"accepted", command_skip_one},
    {"rejected", command_skip_one},
    {"name", command_name},
    {"st", command_st},
    {"sd", command_sd},
    {"level", command_level},
    {"time", command_time},
    {"otim", command_otim},
    {"hard", command_hard},
    {"easy", command_easy},
    {"force", command_force},
    {"exit", command_exit},
    {"result", command_result},
    {"quit", command_quit},
    {"clear_hash", command_clear_hash},
    {"new", command_new},
    {"setboard", command_setboard},
    {"undo", command_undo},
    {"remove", command_remove},
    {"go", command_go},
    {"analyze", command_analyze},
    {"ht", command_ht},
    {"pht", command_pht},
    {"eht", command_eht},
    {"mt", command_mt},
    {"cores", command_mt},
    {"vorn_path", command_vorn_path},
    {"egtpath", command_egtpath},
    {"vorn_cache_size", command_vorn_cache_size},
    {"vorn_load_type", command_vorn_load_type},
    {"book", command_book},
    {"build", command_build},
    {"merge", command_merge},
    {"log", command_log},
    {"use_iid", command_search_option},
    {"futility_margin", command_search_option},
    {"use_singular", command_search_option},
    {"singular_margin", command_search_option},
    {"smp_depth", command_search_option},
    {"cluster_depth", command_search_option},
    {"message_poll_nodes", command_search_option},
    {"resign", command_resign},
    {"help", command_help},
    {"d", command_d},
    {"mirror", command_mirror},
    {"history", command_history},
    {"moves", command_moves},
    {"pvstyle", command_pvstyle},
    {"perft", command_perft},
    {"score", command_score},
    {"runeval", command_runeval},
    {"runsearch", command_runsearch},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// Moves and the interpreter

// Plays the word as a move of the game; false (and the reason printed) when
// it is none.
static bool play_user_move(const char* word, Move* m) {
  *m = 0;
  if (!coord_to_move(m, word) || !complete_user_move(&game_block, m)) {
    print_message("Error (unknown command): %s\n", word);
    return false;
  }
  // The history above the game's last move is the search's.
  if (game_block.hist_ply >= MAX_GAME_PLY) {
    print_message("Error (game too long, %d half-moves): %s\n", (int)MAX_GAME_PLY, word);
    return false;
  }
  make_move(&game_block, *m);
  return true;
}

// A word that is no command: a move of the game, when it is a legal one.
// While the engine ponders it is the opponent's answer, and the line ends.
static CommandOutcome command_move(const char* word) {
  Move m = 0;
  bool played = play_user_move(word, &m);
  if (time_control.ponder_move_search && commands_nested())
    return answer_opponent_move(played ? m : 0);
  return played ? COMMAND_START_LOOP : COMMAND_GO_ON;
}

static const CommandRow* find_command(const char* word) {
  for (const CommandRow* row = command_table; row->keyword; ++row) {
    if (strcmp(row->keyword, word) == 0) return row;
  }
  return nullptr;
}

// Calls of parse_commands under way: more than one means the running call
// was reached from inside a search.
static int command_depth = 0;

bool commands_nested() { return command_depth > 1; }

static bool run_command_list(char** tokens) {
  const u64 entry_key = game_block.hash_key;
  CommandCall call = {tokens, 0};
  while (const char* word = take_argument(&call)) {
    const CommandRow* row = find_command(word);
    CommandOutcome outcome = row ? row->run(&call) : command_move(word);
    if (outcome == COMMAND_RETURN_TRUE) return true;
    if (outcome == COMMAND_RETURN_FALSE) return false;
    // A changed position stops a running analysis search, which then starts
    // over on it; at the top level no search runs and the list goes on.
    if (analysis_mode && commands_nested() && game_block.hash_key != entry_key) return false;
    // A search whose move could no longer be played stops at once.
    if (commands_nested() && running_search_is_moot()) return false;
    // A search starts only from the top level: one already running keeps
    // the block it searches.
    if (outcome == COMMAND_START_LOOP && game_result == RESULT_NONE && !commands_nested()) {
      CommandOutcome loop = COMMAND_GO_ON;
      if (analysis_mode) {
        loop = run_analysis_loop();
      } else if (game_block.player == engine_side) {
        loop = run_think_loop();
      }
      if (loop == COMMAND_RETURN_TRUE) return true;
      if (loop == COMMAND_RETURN_FALSE) return false;
    }
  }
  return true;
}

bool parse_commands(char** tokens) {
  ++command_depth;
  bool go_on = run_command_list(tokens);
  --command_depth;
  return go_on;
}
