// commands_program_test.cpp - the command interpreter from the outside:
// the real program in a directory of its own, fed protocol lines. The
// handshake, options, positions and moves, take-backs, the result and its
// game record, help, perft, the bitbase library, and hostile input.

#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

namespace {

// The board as the d command prints it for the start position: a blank line, eight tab-led ranks
// from rank 8 down with '_' for an empty square, then the FEN. Each hostile-input case expects it
// after its own answer, which shows that the bad line left the position untouched.
const std::string START_BOARD =
    "\n\trnbqkbnr\n\tpppppppp\n\t________\n\t________\n\t________\n\t________\n"
    "\tPPPPPPPP\n\tRNBQKBNR\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n";

// Builds the exact feature block that protover 2 prints. Only the nine option values vary; the
// names, spin ranges and other feature lines are fixed text. A test passes the values it expects
// in the order the options are listed.
std::string protover_block(int log, int resign, int smp, int cluster, int poll, int iid,
                           int singular, int singular_margin, int futility) {
  // 1024 bytes holds the fixed text plus nine formatted integers; if the block outgrew it,
  // snprintf would cut it short and no comparison against it could pass.
  char text[1024];
  snprintf(text, sizeof text,
           "feature name=1 myname=\"Kelvaro_2.7.5 XV\"\n"
           "feature sigint=0 sigterm=0\n"
           "feature setboard=1 draw=0 colors=0\n"
           "feature smp=0 memory=0 egt=\"kelvaro\"\n"
           "feature option=\"log -check %d\"\n"
           "feature option=\"clear_hash -button\"\n"
           "feature option=\"resign -spin %d 100 30000\"\n"
           "feature option=\"smp_depth -spin %d 1 10\"\n"
           "feature option=\"cluster_depth -spin %d 1 16\"\n"
           "feature option=\"message_poll_nodes -spin %d 10 20000\"\n"
           "feature option=\"use_iid -check %d\"\n"
           "feature option=\"use_singular -check %d\"\n"
           "feature option=\"singular_margin -spin %d 0 1000\"\n"
           "feature option=\"futility_margin -spin %d 0 1000\"\n"
           "feature done=1\n",
           log, resign, smp, cluster, poll, iid, singular, singular_margin, futility);
  // Copies the array into a std::string up to the NUL that snprintf wrote.
  return text;
}

TEST(Protocol, ProtoverPrintsTheFeatureBlockWithTheDefaults) {
  EngineResult run = run_input("xboard\nprotover 2\n");
  // The defaults in argument order: log off, resign 600, smp_depth 4, cluster_depth 8,
  // message_poll_nodes 200, use_iid on, use_singular off, singular_margin 30, futility_margin 125.
  EXPECT_EQ(answers(run.output), protover_block(0, 600, 4, 8, 200, 1, 0, 30, 125));
}

TEST(Protocol, OptionLinesSetEachOptionAsProtoverShows) {
  // Half of them from the configuration file, half typed as the interface
  // sends them.
  const std::string ini = "resign 900\nsmp_depth\n6\ncluster_depth 12\nuse_iid 0\n";
  // clear_hash is a button: it takes no value and has no place in the block. protover comes last,
  // so the block it prints reflects every change made before it.
  const std::string input =
      "option message_poll_nodes=5000\noption use_singular=1\noption singular_margin=45\n"
      "option futility_margin=250\noption log=1\noption clear_hash\nprotover 2\n";
  EngineResult run = run_input(input, ini);
  // Traced per argument: log 1 from option log=1; resign 900, smp_depth 6 (its value sits on the
  // next configuration line), cluster_depth 12 and use_iid 0 from the configuration; then 5000, 1,
  // 45 and 250 from the option lines.
  EXPECT_EQ(answers(run.output), protover_block(1, 900, 6, 12, 5000, 0, 1, 45, 250));
}

TEST(Protocol, ProtoverInTheConfigurationAnswersAtOnceAndTheEngineGoesOn) {
  EngineResult run = run_input("name tester\n", "protover 2\n");
  size_t done = run.output.find("feature done=1\n");
  // Stops here when the block is missing, so the comparison below never works with npos.
  ASSERT_NE(done, std::string::npos) << run.output;
  // Before the loader has even started.
  EXPECT_LT(done, run.output.find("loading_time = "));
  // The name line from standard input is still answered after the configuration's protover.
  EXPECT_TRUE(has(answers(run.output), "Hello tester!\n"));
}

TEST(Positions, SetboardThenBoardAndLegalMoves) {
  // A king and pawn against a bare king. d prints the board and its FEN; moves then lists the
  // legal moves one per line.
  EngineResult run = run_input("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nd\nmoves\n");
  std::vector<std::string> lines = split_lines(answers(run.output));
  const std::vector<std::string> board = {
      "", "\t____k___", "\t________", "\t________", "\t________", "\t________", "\t________",
      "\t____P___", "\t____K___", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"};
  // Guards the iterator arithmetic below, which would run past the end of a shorter listing.
  ASSERT_GE(lines.size(), board.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + board.size()), board);
  std::vector<std::string> moves(lines.begin() + board.size(), lines.end());
  // Only which moves appear is fixed, not their order, so both sides are compared sorted.
  std::sort(moves.begin(), moves.end());
  // Six moves: the king has four squares, since e2 holds its own pawn; the pawn has one and two
  // steps. Piece moves carry a letter and pawn moves do not.
  EXPECT_EQ(moves, (std::vector<std::string>{"Ke1-d1", "Ke1-d2", "Ke1-f1", "Ke1-f2", "e2-e3",
                                             "e2-e4"}));
}

TEST(Positions, UserMovesAreAcceptedOrRefused) {
  EngineResult run = run_input("force\ne2e4 e2e5\ne7e5 E7E5 g1h4\nd\n");
  // Several words on one line each run in turn. e2e5 is refused because black is to move after
  // e2e4; E7E5 is refused for its capitals, and g1h4 is no knight move. A refused move gets the
  // same error as an unknown word. After e2e4 e7e5, white is to move, e6 is the en-passant field,
  // and the move number is 2.
  EXPECT_EQ(answers(run.output),
            "Error (unknown command): e2e5\nError (unknown command): E7E5\n"
            "Error (unknown command): g1h4\n"
            "\n\trnbqkbnr\n\tpppp_ppp\n\t________\n\t____p___\n\t____P___\n\t________\n"
            "\tPPPP_PPP\n\tRNBQKBNR\nrnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\n");
}

TEST(Positions, UndoAndRemoveTakeBackOnlyThisGamesMoves) {
  const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 12";
  // Five d commands. The take-backs at the start do nothing. After setboard, undo does nothing
  // either. The first remove of three half-moves leaves e7e5 (move 13, e6). The second remove,
  // with only one half-move left, returns to the set position, and the third finds nothing to take
  // back.
  EngineResult run = run_input("force\nundo\nremove\nd\n"  // the start position stays
                               "setboard " + fen + "\nundo\nd\n"
                               "e7e5 g1f3 b8c6\nremove\nd\nremove\nd\nremove\nd\n");
  std::vector<std::string> fens;
  for (const std::string& line : split_lines(run.output))
    if (line.find(" - ") != std::string::npos || line.find(" e6 ") != std::string::npos)
      fens.push_back(line);
  EXPECT_EQ(fens, (std::vector<std::string>{
                      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", fen,
                      "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 13", fen, fen}));
  EXPECT_FALSE(has(run.output, "Error"));
}

TEST(Result, TheCommentDoesNotRunAndTheRecordGoesToTheLog) {
  EngineResult run = run_input("force\ne2e4 e7e5\nresult 1-0 {White mates quit d} d\nname after\n",
                               "log on\n");
  // Neither "quit" nor "d" of the comment ran; the next line did.
  EXPECT_EQ(answers(run.output), "Hello after!\n");
  std::string log = read_text_file(run.dir.path + "/log/log000.txt");
  // The record opens with the FEN of the start position, and its moves are in coordinate form as
  // they were typed.
  EXPECT_TRUE(has(log, "\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\n"
                       "\n1.e2e4 e7e5 \n\n"))
      << log;
}

TEST(Help, ListsEveryTextInOrder) {
  const std::vector<std::string> texts = {
      ". -- Send a search status update while analyzing.",
      "? -- Move now.",
      "accepted -- Response to the feature command.",
      "analyze -- Enter analyze mode.",
      "build <pgn> <book> <size> <half_plies> <color>\n\tBuild book from <pgn> file and save it to <book>.\n\tAllocate <size> book entries during build.\n\tConsider only the first <half_plies> moves.\n\n\t<color>=white/black postions.\n",
      "book <on/off> -- Turns book usage on/off.",
      "computer -- Inform Kelvaro that the opponent is also a computer chess engine.",
      "d -- Debugging command to print the current board.",
      "easy -- Turn off pondering.",
      "vorn_cache_size -- Set the vorn (endgame bitbase) cache size in megabytes.",
      "vorn_load_type -- Set the vorn load type:\n\t 0 = none\n\t 1 = all 3/4 men\n\t 2 = selective loading of 5 men (not implemented yet)\n\t 3 = all 5 men\n",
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
      "merge <book1> <book2> <book> <w1> <w2> -- merge two books with weights <w1> and <w2> and save restult in book.",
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
  };
  // Pins the table at 51 entries, so a text added to or removed from the listing must be matched
  // here too.
  ASSERT_EQ(texts.size(), 51u);
  std::string expected;
  // The build and vorn_load_type texts already end in a newline, so each is followed by a blank
  // line.
  for (const std::string& text : texts) expected += text + "\n";
  // The log is switched on only so the check below has a file to search.
  EngineResult run = run_input("help\n", "log on\n");
  EXPECT_EQ(answers(run.output), expected);
  // Written for a person only: the log holds the line, not the listing.
  EXPECT_FALSE(has(read_text_file(run.dir.path + "/log/log000.txt"), "Move now."));
}

TEST(Perft, DepthThreeFromTheStartPrintsItsDotsAndCount) {
  EngineResult run = run_input("perft 3\n");
  // Twenty dots, as many as the start position has moves; 8902 is the depth-3 move count; the time
  // has exactly two decimals.
  EXPECT_TRUE(std::regex_match(answers(run.output),
                               std::regex(R"(\.{20}\nnodes 8902\ntime [0-9]+\.[0-9]{2} sec\n)")))
      << run.output;
}

TEST(Analysis, APositionChangeAfterAnalyzeInAFinishedGameKeepsTheEngineRunning) {
  // After result the game is over; analyze then sees the position change with e2e4 and with e7e5
  // and g1f3. Three greetings show that every later line, up to and past exit, was still read.
  EngineResult run = run_input("force\nresult 1-0\nanalyze\ne2e4\nname one\ne7e5 analyze g1f3 name two\n"
                               "exit\nname three\n");
  EXPECT_EQ(answers(run.output), "Hello one!\nHello two!\nHello three!\n");
}

TEST(Bitbases, TheLibraryIsLoadedFromTheConfiguredPathWithItsSettings) {
  std::string dir = KELVARO_FAKE_VORN_DIR;
  EngineOptions options;
  options.ini = "vorn_path " + dir + "\nvorn_cache_size 16\nvorn_load_type 3\n";
  options.input = "";
  EngineResult run = run_engine_program(options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(has(run.output, "VornProbe not Loaded!"));
  EXPECT_TRUE(has(run.output, "loading_time = 0s\n"));
  // The library got the path as set (without the separator the loader
  // added), the cache in bytes and the load type.
  EXPECT_EQ(read_text_file(run.dir.path + "/vorn_loaded.txt"), dir + "|16777216|3\n");

  // A path too long for the library's name is refused and the one before
  // it stays (the configuration and the command line hold longer words
  // than an input line).
  options.ini = "vorn_path " + dir + "\nvorn_path " + std::string(300, 'p') + "\n";
  // A 1000-character word on the command line; with the configuration's 300-character path this
  // makes the two refusals counted below.
  options.args = {"vorn_path", std::string(1000, 'q')};
  EngineResult refused = run_engine_program(options);
  EXPECT_EQ(refused.exit_status, 0);
  EXPECT_EQ(count_of(refused.output,
                          "Error (path too long for the library's file name): vorn_path\n"),
            2);
  // The file shows that the path set first was kept and loaded.
  EXPECT_TRUE(file_exists(refused.dir.path + "/vorn_loaded.txt"));

  // Cleared so that only the configuration's path reaches the loader; that directory does not
  // exist, so nothing is loaded and no file is written.
  options.args.clear();
  options.ini = "vorn_path " + dir + "/missing\n";
  EngineResult missing = run_engine_program(options);
  EXPECT_TRUE(has(missing.output, "VornProbe not Loaded!\nloading_time = 0s\n"));
  EXPECT_FALSE(file_exists(missing.dir.path + "/vorn_loaded.txt"));
}

// One line fed to a fresh engine, with a name for the trace and the exact text expected before the
// board.
struct HostileCase {
  const char* name;
  std::string line;
  std::string answer;  // exact
};

TEST(HostileInput, LeavesTheEngineAnsweringNormally) {
  // The heading the EPD tools print before their first line.
  const std::string STARS = std::string(42, '*') + "\n";
  // Long enough for any buffer behind it, short enough for an input line.
  const std::string long_word(200, 'x');
  // level takes three values, so two are still missing. The conversion cases print the text
  // literally. 200 letters push the FEN past 127 characters, and that error names the command, not
  // the text. A 20-digit perft depth is still reported as over 62 and echoed as typed. 4096 is
  // outside 0 to 2047. The huge time and otim values and the rejected/accepted line print nothing.
  const std::vector<HostileCase> cases = {
      {"level without arguments", "level", "Error (missing argument): level\n"},
      {"level cut short", "level 40 5", "Error (missing argument): level\n"},
      {"st", "st", "Error (missing argument): st\n"},
      {"sd", "sd", "Error (missing argument): sd\n"},
      {"time", "time", "Error (missing argument): time\n"},
      {"otim", "otim", "Error (missing argument): otim\n"},
      {"name", "name", "Error (missing argument): name\n"},
      {"result", "result", "Error (missing argument): result\n"},
      {"setboard", "setboard", "Error (missing argument): setboard\n"},
      {"setboard cut short", "setboard 8/8/8/8/8/8/8/8 w -",
       "Error (illegal position: missing or bad en-passant field): 8/8/8/8/8/8/8/8 w - \n"},
      {"setboard of a word", "setboard hello",
       "Error (illegal position: bad character in board): hello \n"},
      {"vorn_path", "vorn_path", "Error (missing argument): vorn_path\n"},
      {"egtpath", "egtpath vorn", "Error (missing argument): egtpath\n"},
      {"vorn_cache_size", "vorn_cache_size", "Error (missing argument): vorn_cache_size\n"},
      {"vorn_load_type", "vorn_load_type", "Error (missing argument): vorn_load_type\n"},
      {"log", "log", "Error (missing argument): log\n"},
      {"resign", "resign", "Error (missing argument): resign\n"},
      {"pvstyle", "pvstyle", "Error (missing argument): pvstyle\n"},
      {"perft", "perft", "Error (missing argument): perft\n"},
      {"a search option", "option futility_margin", "Error (missing argument): futility_margin\n"},
      {"skipping commands at the end", "rejected xboard accepted", ""},
      {"conversions as a word", "%s%n%x%p", "Error (unknown command): %s%n%x%p\n"},
      {"conversions as a name", "name %s%n%x", "Hello %s%n%x!\n"},
      {"conversions as a FEN", "setboard %s %n %x %d",
       "Error (illegal position: bad character in board): %s %n %x %d \n"},
      {"a long FEN", "setboard " + long_word + " w - -",
       "Error (illegal position: text too long, over 127 characters): setboard\n"},
      {"perft too deep", "perft 63", "Error (perft depth over 62): 63\n"},
      {"perft far too deep", "perft 99999999999999999999",
       "Error (perft depth over 62): 99999999999999999999\n"},
      {"a cache too large", "vorn_cache_size 4096",
       "Error (cache size out of range 0 to 2047 megabytes): 4096\n"},
      {"a huge number", "time 99999999999999999999 otim -99999999999999", ""},
      {"unknown words", "hello world", "Error (unknown command): hello\nError (unknown command): world\n"},
      {"a move off the board", "e9e4", "Error (unknown command): e9e4\n"},
      // Files that are no text, or no file, end the tools with a message.
      {"runeval of no text", "runeval /dev/zero",
       STARS + "Error (not a text file, NUL byte in line 1): /dev/zero\n"},
      {"runsearch of no text", "runsearch /dev/zero",
       STARS + "Error (not a text file, NUL byte in line 1): /dev/zero\n"},
      {"runeval of a folder", "runeval .", STARS + "Error (cannot read EPD file, Is a directory): .\n"},
      {"build from no text", "build /dev/zero out.bin 100 10 both",
       "Error (not a text file, NUL byte in line 1): /dev/zero\n"},
      {"build from a folder", "build . out.bin 100 10 both",
       "Error (cannot read PGN file, Is a directory): .\n"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineResult run = run_input(c.line + "\nd\nname ok\n");
    // A fresh run for each case: after the bad line, d must still show the start board and name
    // must still answer, so the engine kept its position and kept reading input.
    EXPECT_EQ(answers(run.output), c.answer + START_BOARD + "Hello ok!\n");
  }
}

}  // namespace
