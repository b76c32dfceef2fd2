// vorn_tool.cpp - the command that makes the table files, and two helpers
// for checking them: statistics per table and random sample positions.
//
//   vorn_tool generate DIR [NAME...]   make the missing files in DIR
//   vorn_tool stats DIR                wins, losses, draws, longest mates
//   vorn_tool sample DIR COUNT [SEED [MAX]]
//                                      COUNT legal positions per table:
//                                      "NAME<TAB>FEN<TAB>plies or draw";
//                                      with MAX only draws and mates in at
//                                      most MAX plies

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "vorn_board.h"
#include "vorn_store.h"
#include "vorn_table.h"

using namespace vorn;

static int stats(const std::string& dir) {
  for (int id = 0; id < TABLE_COUNT; ++id) {
    const uint8_t* values[2];
    const Table& t = table(id);
    if (!map_table(dir, id, values)) {
      printf("%-5s missing\n", t.name);
      continue;
    }
    for (int stm = 0; stm < 2; ++stm) {
      uint64_t wins = 0, losses = 0, draws = 0;
      int longest_win = -1, longest_loss = -1;
      for (uint32_t i = 0; i < t.size; ++i) {
        int v = values[stm][i];
        if (v == VALUE_BROKEN) continue;
        if (v == VALUE_DRAW) {
          ++draws;
          continue;
        }
        int d = distance_of_value(v);
        if (d % 2) {
          ++wins;
          if (d > longest_win) longest_win = d;
        } else {
          ++losses;
          if (d > longest_loss) longest_loss = d;
        }
      }
      printf("%-5s %s to move: %10llu wins %10llu losses %10llu draws, longest win %d, loss %d plies\n",
             t.name, stm ? "black" : "white", (unsigned long long)wins, (unsigned long long)losses,
             (unsigned long long)draws, longest_win, longest_loss);
    }
  }
  return 0;
}

static int sample(const std::string& dir, int count, unsigned seed, int max_plies) {
  std::mt19937 random(seed);
  for (int id = 0; id < TABLE_COUNT; ++id) {
    const uint8_t* values[2];
    const Table& t = table(id);
    if (!map_table(dir, id, values)) continue;
    for (int found = 0, tries = 0; found < count && tries < 100000; ++tries) {
      uint32_t index = random() % t.size;
      int stm = random() % 2;
      int v = values[stm][index];
      Pos p;
      if (v == VALUE_BROKEN || !decode(id, index, stm, &p)) continue;
      if (max_plies >= 0 && v != VALUE_DRAW && distance_of_value(v) > max_plies) continue;
      char fen[POS_FEN_SIZE];
      pos_to_fen(p, fen);
      if (v == VALUE_DRAW)
        printf("%s\t%s\tdraw\n", t.name, fen);
      else
        printf("%s\t%s\t%d\n", t.name, fen, distance_of_value(v));
      ++found;
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "generate") == 0) {
    std::vector<std::string> names(argv + 3, argv + argc);
    return generate_tables(argv[2], names, stderr) ? 0 : 1;
  }
  if (argc == 3 && strcmp(argv[1], "stats") == 0) return stats(argv[2]);
  if (argc >= 4 && argc <= 6 && strcmp(argv[1], "sample") == 0)
    return sample(argv[2], atoi(argv[3]), argc >= 5 ? (unsigned)atoi(argv[4]) : 1u, argc == 6 ? atoi(argv[5]) : -1);
  fprintf(stderr,
          "usage: vorn_tool generate DIR [NAME...]\n"
          "       vorn_tool stats DIR\n"
          "       vorn_tool sample DIR COUNT [SEED [MAX_PLIES]]\n");
  return 2;
}
