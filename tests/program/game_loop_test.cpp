// game_loop_test.cpp - playing and analysing from the outside: the real
// program fed protocol lines. Thinking lines and their shortcuts, depth
// limits and mate scores, resigning, the draw offer, pondering (hit, miss,
// commands during the search for a ponder move, "go" and "analyze" while
// pondering), analysis with moves and position commands, "." and "exit",
// the search as a tool ("runsearch"), and what arrives while a search runs:
// a second "go", a changed position, the end of input and "quit".

#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

namespace {

// The lines of the output that match a whole-line pattern.
std::vector<std::string> lines_matching(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  std::regex re(pattern);
  for (const std::string& line : split_lines(text)) {
    if (std::regex_match(line, re)) found.push_back(line);
  }
  return found;
}

// A thinking line: depth, score, centiseconds, nodes, two blanks, moves.
const std::string THINKING_LINE = R"(-?\d+ -?\d+ \d+ \d+  \S.*)";
const std::string MOVE_LINE = R"(move [a-h][1-8][a-h][1-8][QRBN]?)";

// The text after the last occurrence of part (all of it when absent).
std::string after_last(const std::string& text, const std::string& part) {
  size_t at = text.rfind(part);
  return at == std::string::npos ? text : text.substr(at + part.size());
}

// Coordinate text of a thinking line's long algebraic move (Ng8-f6 gives
// g8f6, e7-e8=Q gives e7e8q).
std::string lan_to_coord(const std::string& lan) {
  size_t start = (lan[0] >= 'A' && lan[0] <= 'Z') ? 1 : 0;
  std::string coord = lan.substr(start, 2) + lan.substr(start + 3, 2);
  size_t promotion = lan.find('=');
  if (promotion != std::string::npos) coord += (char)tolower(lan[promotion + 1]);
  return coord;
}

// Black to move and lost (king alone against two queens), five replies.
const std::string LOST_FOR_BLACK = "4k3/8/8/8/8/8/8/QQ2K3 b - - 0 1";
// The same with the colours swapped: black to move and winning.
const std::string WON_FOR_BLACK = "qq2k3/8/8/8/8/8/8/4K3 b - - 0 1";
// Black in check with one legal reply (Ka7), and lost.
const std::string ONE_REPLY_LOST = "k7/8/2Q5/8/8/8/8/KR6 b - - 0 1";
// White in check with one legal move (Kb1).
const std::string ONE_REPLY = "8/8/8/8/8/1k6/r7/K7 w - - 0 1";
// White to move takes the last black man: bare kings, a draw.
const std::string CAPTURE_TO_DRAW = "k7/8/8/8/8/8/6q1/7K w - - 0 1";
// White mates in one (Rd8#), black mates in one against a careless white.
const std::string MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
const std::string CHECKMATED = "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1";
const std::string STALEMATED = "k7/2Q5/8/8/8/8/8/K7 b - - 0 1";

TEST(Thinking, OneLegalMoveGivesOneLineAtDepthOneAndNoStatistics) {
  EngineResult run = run_input("force\nsetboard " + ONE_REPLY + "\ngo\nquit\n");
  std::vector<std::string> lines = lines_matching(run.output, THINKING_LINE);
  ASSERT_EQ(lines.size(), 1u) << run.output;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(1 0 \d+ 0  Ka1-b1)"))) << lines[0];
  EXPECT_TRUE(has(run.output, "move a1b1\n")) << run.output;
  EXPECT_FALSE(has(run.output, "nodes =")) << run.output;
  EXPECT_FALSE(has(run.output, "[st =")) << run.output;
}

TEST(Thinking, NoLegalMoveSaysSoAndPlaysNothing) {
  // Analysis searches even a finished game's position; think finds nothing.
  for (const std::string& fen : {CHECKMATED, STALEMATED}) {
    EngineResult run = run_input("force\nsetboard " + fen + "\nanalyze\nexit\nquit\n");
    EXPECT_EQ(count_of(run.output, "no moves\n"), 1) << fen << run.output;
    EXPECT_TRUE(lines_matching(run.output, THINKING_LINE).empty()) << run.output;
    EXPECT_FALSE(has(run.output, "nodes =")) << run.output;
    EXPECT_FALSE(has(run.output, "move ")) << run.output;
  }
}

TEST(Thinking, DepthLimitOneStillSearchesTwoPlies) {
  EngineResult run = run_input("sd 1\ngo\n");
  std::vector<std::string> lines = lines_matching(run.output, THINKING_LINE);
  ASSERT_FALSE(lines.empty()) << run.output;
  for (const std::string& line : lines) EXPECT_EQ(line.substr(0, 2), "2 ") << line;
  EXPECT_TRUE(has(run.output, "[sd = 1 , hply = 0]\n")) << run.output;
  EXPECT_EQ(lines_matching(run.output, MOVE_LINE).size(), 1u) << run.output;
  // One statistics block, after the thinking and before the move.
  EXPECT_EQ(count_of(run.output, "nodes = "), 1) << run.output;
  EXPECT_TRUE(has(run.output, "lazy_eval = 0 splits = 0 badsplits = 0 vorn_probes = 0\n"));
  EXPECT_LT(run.output.find("nodes = "), run.output.find("move "));
}

TEST(Thinking, TheDepthLimitIsTheDepthOfTheLastIteration) {
  struct Case {
    int limit, last;
  } cases[] = {{0, 2}, {3, 3}, {5, 5}};
  for (const Case& c : cases) {
    EngineResult run = run_input("sd " + std::to_string(c.limit) + "\ngo\n");
    std::vector<std::string> lines = lines_matching(run.output, THINKING_LINE);
    ASSERT_FALSE(lines.empty()) << run.output;
    int deepest = 0;
    for (const std::string& line : lines) deepest = std::max(deepest, std::stoi(line));
    EXPECT_EQ(deepest, c.last) << "sd " << c.limit << run.output;
    EXPECT_EQ(std::stoi(lines.back()), c.last) << run.output;
  }
}

TEST(Thinking, TestSuiteStyleShowsOnlyTheStatisticsRow) {
  EngineResult run = run_input("pvstyle 1\nsd 2\ngo\n");
  EXPECT_TRUE(lines_matching(run.output, THINKING_LINE).empty()) << run.output;
  EXPECT_EQ(lines_matching(run.output, R"( {1,20}\d+ +\d+\.\d\d +\d+ +0 +0)").size(), 1u)
      << run.output;
  EXPECT_FALSE(has(run.output, "[sd =")) << run.output;
}

TEST(Thinking, MateInOneIsPrintedAsTenThousandLessTwo) {
  EngineResult run = run_input("force\nsetboard " + MATE_IN_ONE + "\nsd 3\ngo\n");
  std::vector<std::string> lines = lines_matching(run.output, THINKING_LINE);
  ASSERT_FALSE(lines.empty()) << run.output;
  const std::string& last = lines.back();
  EXPECT_TRUE(std::regex_match(last, std::regex(R"(3 9998 \d+ \d+  Rd1-d8.*)"))) << last;
  EXPECT_TRUE(has(run.output, "move d1d8\n")) << run.output;
  EXPECT_TRUE(has(run.output, "1-0 {White mates}\n")) << run.output;
}

TEST(GameLoop, DrawByRuleAfterTheMoveIsOfferedBeforeTheMoveLine) {
  EngineResult run = run_input("force\nsetboard " + CAPTURE_TO_DRAW + "\ngo\nquit\n");
  size_t offer = run.output.find("offer draw\nmove h1g2\n1/2-1/2 {Draw by insufficent material}\n");
  EXPECT_NE(offer, std::string::npos) << run.output;
}

// The position of game_block as "d" prints it (its FEN line).
std::string board_fen_after(const std::string& output, const std::string& marker) {
  std::string rest = after_last(output, marker);
  std::smatch match;
  std::regex fen_line(R"(([1-8kqrbnpKQRBNP/]+ [wb] \S+ \S+ \d+ \d+)\n)");
  return std::regex_search(rest, match, fen_line) ? match[1].str() : "";
}


// Waits until the output holds text at least count times.
bool wait_for_count(EngineSession* engine, const std::string& text, int count, int timeout_ms) {
  auto start = std::chrono::steady_clock::now();
  while (count_of(engine->output, text) < count) {
    int left = timeout_ms - elapsed_since(start);
    if (left <= 0 || !collect_engine_output(engine, left < 100 ? left : 100)) break;
  }
  return count_of(engine->output, text) >= count;
}

// Waits until at least count lines of the output match pattern.
bool wait_for_lines(EngineSession* engine, const std::string& pattern, int count, int timeout_ms) {
  auto start = std::chrono::steady_clock::now();
  while ((int)lines_matching(engine->output, pattern).size() < count) {
    int left = timeout_ms - elapsed_since(start);
    if (left <= 0 || !collect_engine_output(engine, left < 100 ? left : 100)) break;
  }
  return (int)lines_matching(engine->output, pattern).size() >= count;
}

// An engine session with a configuration, started and handshaken.
void start(EngineSession* engine, const std::string& ini = "") {
  EngineOptions options;
  options.ini = ini;
  ASSERT_TRUE(start_engine(engine, options));
  send_to_engine(engine, "xboard\nprotover 2\n");
  ASSERT_TRUE(wait_for_output(engine, "feature done=1", HANG_GUARD_MS)) << engine->output;
}

void quit_and_expect_clean_exit(EngineSession* engine) {
  send_to_engine(engine, "quit\n");
  EXPECT_EQ(wait_for_exit(engine, 60000), 0) << engine->output;
  EXPECT_FALSE(engine->timed_out);
  EXPECT_EQ(engine->errors, "");
}

// An engine that has played white's first move (one second) and ponders.
void start_pondering(EngineSession* engine) {
  start(engine);
  send_to_engine(engine, "new\nhard\nst 1\ngo\n");
  ASSERT_TRUE(wait_for_output(engine, "pondering after move [", HANG_GUARD_MS)) << engine->output;
}

// The predicted move of the last "pondering after move [...]" line.
std::string predicted_move(const std::string& output) {
  std::smatch match;
  std::string rest = output.substr(output.rfind("pondering after move ["));
  if (!std::regex_search(rest, match, std::regex(R"(pondering after move \[(\S+)\])"))) return "";
  return lan_to_coord(match[1].str());
}

// Runs each step (input that ends in "go") once the engine has answered the
// step before with a move or a resignation; then "d" and "quit". The output
// of the whole session.
std::string play_steps(const std::vector<std::string>& steps) {
  EngineSession engine;
  start(&engine);
  send_to_engine(&engine, "sd 2\n");
  int answers = 0;
  for (const std::string& step : steps) {
    send_to_engine(&engine, step);
    if (step.size() >= 3 && step.compare(step.size() - 3, 3, "go\n") == 0) {
      answers++;
      auto start_time = std::chrono::steady_clock::now();
      while ((int)lines_matching(engine.output, MOVE_LINE + "|resign").size() < answers &&
             elapsed_since(start_time) < HANG_GUARD_MS) {
        collect_engine_output(&engine, 100);
      }
    }
  }
  send_to_engine(&engine, "d\n");
  quit_and_expect_clean_exit(&engine);
  return engine.output;
}

TEST(GameLoop, ThirdBadSearchInARowResignsWithoutMakingTheMove) {
  std::string once = "force\nsetboard " + LOST_FOR_BLACK + "\ngo\n";
  std::string out = play_steps({once, once, once});
  EXPECT_EQ(count_of(out, "resign\n"), 1) << out;
  // Two moves sent, the third search resigned instead.
  EXPECT_EQ(lines_matching(out, MOVE_LINE).size(), 2u) << out;
  EXPECT_GT(out.find("resign\n"), out.rfind("move "));
  // The board is the one the interface knows: the unsent move is not made.
  EXPECT_EQ(board_fen_after(out, "resign\n"), LOST_FOR_BLACK) << out;
}

TEST(GameLoop, OnlyRealSearchesOfThisGameCountTowardResigning) {
  std::string bad = "force\nsetboard " + LOST_FOR_BLACK + "\ngo\n";
  std::string single = "force\nsetboard " + ONE_REPLY_LOST + "\ngo\n";
  std::string good = "force\nsetboard " + WON_FOR_BLACK + "\ngo\n";
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    bool resigns;
  } cases[] = {
      {"single replies never count", {single, single, single, bad, bad}, false},
      {"a good search resets the count", {bad, bad, good, bad, bad}, false},
      {"a new game starts the count afresh", {bad, bad, "new\n", bad, bad}, false},
      {"single replies do not reset it either", {single, bad, single, bad, single, bad}, true},
  };
  for (const Case& c : cases) {
    std::string out = play_steps(c.steps);
    EXPECT_EQ(count_of(out, "resign\n"), c.resigns ? 1 : 0) << c.name << out;
  }
}

TEST(Pondering, AHitGoesOnAsTheEnginesOwnSearchAndPlaysItsMove) {
  EngineSession engine;
  ASSERT_NO_FATAL_FAILURE(start_pondering(&engine));
  ASSERT_TRUE(wait_for_output(&engine, "]\n", 10000));
  std::string reply = predicted_move(engine.output);
  ASSERT_EQ(reply.size(), 4u) << engine.output;
  size_t before = engine.output.size();
  send_to_engine(&engine, reply + "\n");
  ASSERT_TRUE(wait_for_output(&engine, "ponder hit\n", HANG_GUARD_MS)) << engine.output;
  ASSERT_TRUE(wait_for_count(&engine, "pondering after move [", 2, HANG_GUARD_MS)) << engine.output;
  std::string answer = engine.output.substr(before);
  EXPECT_FALSE(has(answer, "ponder miss")) << answer;
  EXPECT_FALSE(has(answer, "Error")) << answer;
  // The hit's move comes from the same search: one statistics block, then
  // the move, and no fresh time set-up for it before the hit.
  size_t hit = answer.find("ponder hit\n");
  size_t move = answer.find("\nmove ");
  ASSERT_NE(hit, std::string::npos);
  ASSERT_NE(move, std::string::npos) << answer;
  EXPECT_LT(hit, move);
  EXPECT_EQ(count_of(answer.substr(0, move), "nodes = "), 1) << answer;
  EXPECT_EQ(count_of(answer.substr(0, hit), "[st = "), 0) << answer;
  quit_and_expect_clean_exit(&engine);
}

TEST(Pondering, AMissStopsThePonderSearchAndThinksOnTheRealMove) {
  EngineSession engine;
  ASSERT_NO_FATAL_FAILURE(start_pondering(&engine));
  ASSERT_TRUE(wait_for_output(&engine, "]\n", 10000));
  std::string reply = predicted_move(engine.output);
  // Any other legal reply of black: two candidates cannot both be predicted.
  std::string other = reply == "a7a6" ? "h7h6" : "a7a6";
  size_t before = engine.output.size();
  send_to_engine(&engine, other + "\n");
  ASSERT_TRUE(wait_for_output(&engine, "ponder miss\n", HANG_GUARD_MS)) << engine.output;
  ASSERT_TRUE(wait_for_count(&engine, "pondering after move [", 2, HANG_GUARD_MS)) << engine.output;
  std::string answer = engine.output.substr(before);
  EXPECT_FALSE(has(answer, "ponder hit")) << answer;
  EXPECT_FALSE(has(answer, "Error")) << answer;
  EXPECT_EQ(lines_matching(answer, MOVE_LINE).size(), 1u) << answer;
  // The real position was searched afresh, under the clock.
  EXPECT_TRUE(has(answer, "[st = 1000ms, mt = 1000ms , hply = 2]\n")) << answer;
  quit_and_expect_clean_exit(&engine);
}

TEST(Pondering, AWordThatIsNoMoveCountsAsAMissAndTheEngineWaits) {
  EngineSession engine;
  ASSERT_NO_FATAL_FAILURE(start_pondering(&engine));
  size_t before = engine.output.size();
  send_to_engine(&engine, "e2e5\n");
  ASSERT_TRUE(wait_for_output(&engine, "ponder miss\n", HANG_GUARD_MS)) << engine.output;
  send_to_engine(&engine, "d\n");
  ASSERT_TRUE(wait_for_output(&engine, " b KQkq ", 10000)) << engine.output;
  std::string answer = engine.output.substr(before);
  EXPECT_TRUE(has(answer, "Error (unknown command): e2e5\nponder miss\n")) << answer;
  EXPECT_TRUE(lines_matching(answer, MOVE_LINE).empty()) << answer;
  quit_and_expect_clean_exit(&engine);
}

TEST(Pondering, WithAOneMoveLineTheEngineFirstLooksForTheReply) {
  // After a single legal reply the line holds one move: a short search of
  // the opponent's position picks the move to ponder on.
  EngineSession engine;
  start(&engine);
  send_to_engine(&engine, "force\nsetboard " + ONE_REPLY + "\nhard\nst 1\ngo\n");
  ASSERT_TRUE(wait_for_output(&engine, "pondering after move [", HANG_GUARD_MS)) << engine.output;
  size_t searching = engine.output.find("move a1b1\nPondering for opponent's move ...\n");
  EXPECT_NE(searching, std::string::npos) << engine.output;
  EXPECT_LT(searching, engine.output.find("pondering after move ["));
  quit_and_expect_clean_exit(&engine);
}

TEST(Pondering, ACommandDuringTheSearchForAPonderMoveLeavesNoPonderingOnTheOldBoard) {
  // Black's one legal reply (Kh7) leaves a one-move line, so the engine
  // searches for white's reply to ponder on; each command arrives during
  // that search and leaves no move of the old position to ponder on.
  const std::string one_reply = "7k/8/8/3p4/3P4/5B2/8/K5R1 b - - 0 1";
  struct Case {
    std::string command;
  } cases[] = {{"new"},       {"undo"},           {"remove"},     {"setboard " + MATE_IN_ONE},
               {"mirror"},    {"runeval one.epd"}, {"result 1-0"}, {"force"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EngineSession engine;
    EngineOptions options;
    options.prepare = [](const std::string& dir) {
      write_text_file(dir + "/one.epd", "7k/8/8/8/8/8/8/K7 w - - id \"kings\";\n");
    };
    ASSERT_TRUE(start_engine(&engine, options));
    send_to_engine(&engine, "xboard\nprotover 2\nnew\nhard\nst 8\nsetboard " + one_reply + "\ngo\n");
    ASSERT_TRUE(wait_for_output(&engine, "Pondering for opponent's move ...\n[st = 8000ms", HANG_GUARD_MS))
        << engine.output;
    size_t before = engine.output.size();
    send_to_engine(&engine, c.command + "\nping-done\n");
    ASSERT_TRUE(wait_for_output(&engine, "Error (unknown command): ping-done", HANG_GUARD_MS))
        << engine.output;
    quit_and_expect_clean_exit(&engine);
    EXPECT_FALSE(has(engine.output.substr(before), "pondering after move")) << engine.output;
  }
}

TEST(Pondering, GoOrAnalyzeWhileTheEnginePondersStartsWhatTheyAskFor) {
  // "go": the engine plays the side to move (the opponent's) at once.
  {
    EngineSession engine;
    ASSERT_NO_FATAL_FAILURE(start_pondering(&engine));
    send_to_engine(&engine, "go\n");
    EXPECT_TRUE(wait_for_lines(&engine, MOVE_LINE, 2, 20000)) << engine.output;
    quit_and_expect_clean_exit(&engine);
  }
  // "analyze": pondering stops and the analysis of the game position runs.
  {
    EngineSession engine;
    ASSERT_NO_FATAL_FAILURE(start_pondering(&engine));
    const int searches = count_of(engine.output, "nodes = ");
    send_to_engine(&engine, "analyze\n");
    ASSERT_TRUE(wait_for_count(&engine, "nodes = ", searches + 1, 20000)) << engine.output;
    send_to_engine(&engine, ".\n");
    EXPECT_TRUE(wait_for_output(&engine, "stat01: ", 20000)) << engine.output;
    send_to_engine(&engine, "exit\n");
    quit_and_expect_clean_exit(&engine);
    EXPECT_EQ(lines_matching(engine.output, MOVE_LINE).size(), 1u) << engine.output;
  }
}

TEST(Analysis, MovesRestartItDotReportsAndExitEndsItWithoutAMove) {
  EngineSession engine;
  start(&engine);
  send_to_engine(&engine, "new\nforce\nanalyze\n");
  ASSERT_TRUE(wait_for_output(&engine, "\n2 ", HANG_GUARD_MS)) << engine.output;
  send_to_engine(&engine, ".\n");
  ASSERT_TRUE(wait_for_output(&engine, "stat01: ", HANG_GUARD_MS)) << engine.output;
  size_t before = engine.output.size();
  send_to_engine(&engine, "e2e4\n");
  // The move stopped the first analysis, which printed its statistics.
  ASSERT_TRUE(wait_for_count(&engine, "nodes = ", 1, HANG_GUARD_MS)) << engine.output;
  send_to_engine(&engine, "undo\nsetboard " + MATE_IN_ONE + "\n");
  ASSERT_TRUE(wait_for_output(&engine, "  Rd1-d8", HANG_GUARD_MS)) << engine.output;
  send_to_engine(&engine, "exit\nd\n");
  ASSERT_TRUE(wait_for_output(&engine, MATE_IN_ONE, HANG_GUARD_MS)) << engine.output;
  std::string after = engine.output.substr(before);
  EXPECT_TRUE(lines_matching(engine.output, MOVE_LINE).empty()) << engine.output;
  EXPECT_FALSE(has(after, "Error")) << after;
  // Each restart printed its statistics when it stopped.
  EXPECT_GE(count_of(after, "nodes = "), 3) << after;
  // The status line: centiseconds, nodes, depth, moves left, moves, move.
  EXPECT_EQ(lines_matching(engine.output, R"(stat01: \d+ \d+ \d+ -?\d+ 20 \S+)").size(), 1u)
      << engine.output;
  quit_and_expect_clean_exit(&engine);
}

TEST(Analysis, AnAnalysisThatEndsByItselfWaitsForTheNextPosition) {
  EngineSession engine;
  start(&engine);
  send_to_engine(&engine, "sd 2\nforce\nanalyze\n");
  ASSERT_TRUE(wait_for_output(&engine, "nodes = ", HANG_GUARD_MS)) << engine.output;
  send_to_engine(&engine, "e2e4\n");
  // The move starts the analysis of the new position, which ends as well.
  EXPECT_TRUE(wait_for_count(&engine, "nodes = ", 2, HANG_GUARD_MS)) << engine.output;
  EXPECT_TRUE(lines_matching(engine.output, MOVE_LINE).empty()) << engine.output;
  quit_and_expect_clean_exit(&engine);
}

TEST(Analysis, APositionCommandAfterAnAnalysisThatEndedByItselfAnalysesAgain) {
  // As a move does: each command below changes the position the analysis
  // of which (to depth 2) has ended.
  for (const std::string& command :
       {std::string("undo"), std::string("remove"), std::string("new"), "setboard " + MATE_IN_ONE}) {
    EngineSession engine;
    start(&engine);
    send_to_engine(&engine, "sd 2\nforce\ne2e4\ne7e5\nanalyze\n");
    ASSERT_TRUE(wait_for_output(&engine, "nodes = ", HANG_GUARD_MS)) << engine.output;
    send_to_engine(&engine, command + "\n");
    EXPECT_TRUE(wait_for_count(&engine, "nodes = ", 2, HANG_GUARD_MS)) << command << engine.output;
    quit_and_expect_clean_exit(&engine);
  }
}

TEST(WhileSearching, GoAndAnalyzeDuringASearchStartNoSecondSearch) {
  EngineSession engine;
  start(&engine);
  send_to_engine(&engine, "st 2\ngo\n");
  ASSERT_TRUE(wait_for_output(&engine, "[st = 2000ms", HANG_GUARD_MS)) << engine.output;
  send_to_engine(&engine, "go\nanalyze\nexit\n");
  ASSERT_TRUE(wait_for_output(&engine, "move ", HANG_GUARD_MS)) << engine.output;
  send_to_engine(&engine, "ping-done\n");
  ASSERT_TRUE(wait_for_output(&engine, "Error (unknown command): ping-done", HANG_GUARD_MS));
  EXPECT_EQ(lines_matching(engine.output, MOVE_LINE).size(), 1u) << engine.output;
  EXPECT_EQ(count_of(engine.output, "nodes = "), 1) << engine.output;
  quit_and_expect_clean_exit(&engine);
}

TEST(WhileSearching, AMoveFoundForAnOldPositionIsNeverSent) {
  // Each command arrives while the engine (white, two moves in) thinks.
  struct Case {
    const char* command;
  } cases[] = {{"setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1"}, {"remove"}, {"undo"}, {"new"},
               {"force"}, {"result 1-0 {adjourned}"}};
  for (const Case& c : cases) {
    EngineSession engine;
    start(&engine);
    send_to_engine(&engine, "new\nforce\ne2e4\ne7e5\nst 30\ngo\n");
    ASSERT_TRUE(wait_for_output(&engine, "[st = 30000ms", HANG_GUARD_MS)) << engine.output;
    size_t before = engine.output.size();
    send_to_engine(&engine, std::string(c.command) + "\n");
    // The search stops at once; nothing is played for the old position.
    ASSERT_TRUE(wait_for_output(&engine, "nodes = ", HANG_GUARD_MS)) << c.command << engine.output;
    send_to_engine(&engine, "ping-done\n");
    ASSERT_TRUE(wait_for_output(&engine, "Error (unknown command): ping-done", HANG_GUARD_MS));
    std::string after = engine.output.substr(before);
    EXPECT_TRUE(lines_matching(after, MOVE_LINE).empty()) << c.command << after;
    quit_and_expect_clean_exit(&engine);
  }
}

TEST(WhileSearching, EndOfInputStopsASearchWithoutTimeLimit) {
  // Analysis (with or without a depth limit) and pondering have no time
  // limit: the end of input ends them, and the program, as at the top
  // level, whether it comes before the search or while it runs.
  for (const std::string& input : {std::string("force\nanalyze\n"), std::string("sd 60\nforce\nanalyze\n"),
                                    std::string("hard\nst 1\ngo\n")}) {
    for (bool during : {false, true}) {
      SCOPED_TRACE(input + (during ? " (input ends during the search)" : ""));
      EngineSession engine;
      start(&engine);
      send_to_engine(&engine, input);
      if (during) {
        ASSERT_TRUE(wait_for_output(&engine, "\n2 ", HANG_GUARD_MS)) << engine.output;
      }
      close_engine_input(&engine);
      EXPECT_EQ(wait_for_exit(&engine, 20000), 0) << engine.output;
      EXPECT_FALSE(engine.timed_out);
      EXPECT_EQ(engine.errors, "");
      EXPECT_TRUE(has(engine.output, "nodes = ")) << engine.output;
    }
  }
}

TEST(WhileSearching, QuitEndsCleanlyWithTheLogComplete) {
  EngineSession engine;
  start(&engine, "log on\n");
  send_to_engine(&engine, "force\nanalyze\n");
  ASSERT_TRUE(wait_for_output(&engine, "\n2 ", HANG_GUARD_MS)) << engine.output;
  send_to_engine(&engine, "quit\n");
  EXPECT_EQ(wait_for_exit(&engine, 60000), 0) << engine.output;
  EXPECT_EQ(engine.errors, "");
  EXPECT_TRUE(has(engine.output, "Bye Bye\n")) << engine.output;
  std::string log = read_text_file(engine.dir.path + "/log/log000.txt");
  EXPECT_TRUE(has(log, "quit\n")) << log;
  EXPECT_TRUE(has(log, "Bye Bye\n")) << log;
}

// An EPD file of positions (four position fields, then operations).
const std::string EPD_TEXT =
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"mate\";\n"
    "not a position at all\n"
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 id \"last\";";

// An engine session in a directory that holds suite.epd.
void start_with_suite(EngineSession* engine) {
  EngineOptions options;
  options.prepare = [](const std::string& dir) { write_text_file(dir + "/suite.epd", EPD_TEXT); };
  ASSERT_TRUE(start_engine(engine, options));
}

TEST(RunSearch, SearchesEveryPositionAndLeavesTheStartPosition) {
  EngineSession engine;
  start_with_suite(&engine);
  send_to_engine(&engine, "force\nsetboard " + CHECKMATED + "\nsd 2\nrunsearch suite.epd\n");
  ASSERT_TRUE(wait_for_output(&engine, "********** 3 ************\n", HANG_GUARD_MS)) << engine.output;
  send_to_engine(&engine, "d\n");
  quit_and_expect_clean_exit(&engine);
  const std::string& out = engine.output;
  EXPECT_TRUE(has(out, "******************************************\n")) << out;
  for (int i = 1; i <= 3; i++) {
    EXPECT_EQ(count_of(out, "********** " + std::to_string(i) + " ************\n"), 1) << out;
  }
  // Two positions searched (the line that is none is refused, not searched
  // as the previous position), each with its statistics; no move is played.
  EXPECT_EQ(count_of(out, "nodes = "), 2) << out;
  EXPECT_TRUE(lines_matching(out, MOVE_LINE).empty()) << out;
  EXPECT_TRUE(has(out, "  Rd1-d8")) << out;
  // The last line has no line end and keeps its en-passant field.
  EXPECT_FALSE(lines_matching(after_last(out, "********** 2"), R"(2 -?\d+ \d+ \d+  \S.*)").empty())
      << out;
  EXPECT_TRUE(has(out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n")) << out;
}

TEST(RunSearch, AMissingFileIsReportedAndTheListGoesOn) {
  EngineResult run = run_input("runsearch no-such.epd d\nquit\n");
  EXPECT_TRUE(has(run.output, "epd file not found!\n")) << run.output;
  EXPECT_TRUE(has(run.output, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"));
}

TEST(RunSearch, TheTestSuiteStyleShowsTheTableHeadingAndOneRowEach) {
  EngineSession engine;
  start_with_suite(&engine);
  send_to_engine(&engine, "pvstyle 1\nsd 2\nrunsearch suite.epd\n");
  const std::string row = R"( {1,20}\d+ +\d+\.\d\d +\d+ +0 +0)";
  ASSERT_TRUE(wait_for_lines(&engine, row, 2, HANG_GUARD_MS)) << engine.output;
  quit_and_expect_clean_exit(&engine);
  const EngineSession& run = engine;
  EXPECT_TRUE(has(run.output, "\n\t\tNodes     Time      NPS      splits     bad\n"
                              "\t\t=====     ====      ===      ======     ===\n"))
      << run.output;
  EXPECT_EQ(lines_matching(run.output, row).size(), 2u) << run.output;
  EXPECT_FALSE(has(run.output, "**********")) << run.output;
}

}  // namespace
