// vorn_library_test.cpp - the built vornso.so as the engine uses it: files
// made by the generator, loaded by load type, probed with the engine's
// piece codes from several threads at once.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <thread>

#include "vorn_store.h"
#include "vorn_test_support.h"

using namespace vorn;

namespace {

typedef int (*LoadFn)(const char*, int, int);
typedef int (*ProbeFn)(int, int, int, int, int, int, int, int, int);

struct Library {
  void* handle = nullptr;
  LoadFn load = nullptr;
  ProbeFn probe = nullptr;
  std::string dir;
};

// The library with the three-men tables written to a folder of its own.
Library& library() {
  static Library* lib = [] {
    Library* l = new Library();
    char dir[] = "/tmp/vorn_test_XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    l->dir = dir;
    EXPECT_TRUE(generate_tables(l->dir, {"KPK"}, nullptr));
    // The files go when the test program ends.
    static std::string files = l->dir;
    atexit([] {
      for (int id = 0; id < TABLE_COUNT; ++id) unlink(table_file(files, id).c_str());
      rmdir(files.c_str());
    });
    l->handle = dlopen(VORN_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(l->handle, nullptr) << dlerror();
    if (l->handle) {
      l->load = reinterpret_cast<LoadFn>(dlsym(l->handle, "load_vorn_5men"));
      l->probe = reinterpret_cast<ProbeFn>(dlsym(l->handle, "probe_vorn_5men"));
    }
    return l;
  }();
  return *lib;
}

inline int square(char file, int rank) { return (rank - 1) * 8 + (file - 'a'); }

}  // namespace

TEST(VornLibrary, ExportsOnlyItsTwoEntryPoints) {
  Library& lib = library();
  ASSERT_NE(lib.load, nullptr);
  ASSERT_NE(lib.probe, nullptr);
  EXPECT_EQ(dlsym(lib.handle, "_ZN4vorn11solve_tableEiRKNS_8TableSetE"), nullptr);
}

TEST(VornLibrary, AnswersInMateScoresFromTheSideToMove) {
  Library& lib = library();
  ASSERT_NE(lib.load, nullptr);
  EXPECT_EQ(lib.load(lib.dir.c_str(), 4 << 20, 1), 5);
  struct Case {
    const char* what;
    int side, wk, bk, p1, s1, p2, s2, p3, s3, expected;
  };
  const std::vector<Case> cases = {
      // Kg6, Ra1 v Kh8: Ra8 mates in one ply.
      {"mate in 1", 0, square('g', 6), square('h', 8), WROOK, square('a', 1), 0, 0, 0, 0, 20000 - 40},
      {"mated", 1, square('g', 6), square('h', 8), WROOK, square('a', 8), 0, 0, 0, 0, -20000},
      {"stalemate", 1, square('f', 7), square('h', 8), WQUEEN, square('g', 6), 0, 0, 0, 0, 0},
      {"rook taken", 1, square('a', 1), square('h', 8), WROOK, square('g', 8), 0, 0, 0, 0, 0},
      // The colours the other way round: a black rook mates white.
      {"black mates in 1", 1, square('h', 1), square('g', 3), BROOK, square('a', 8), 0, 0, 0, 0, 20000 - 40},
      {"bishop draws", 0, square('e', 1), square('e', 8), WBISHOP, square('c', 1), 0, 0, 0, 0, 0},
      // A rook's pawn with the defender in the corner is a draw.
      {"rook pawn", 0, square('b', 1), square('a', 8), WPAWN, square('a', 2), 0, 0, 0, 0, 0},
      {"bare kings", 0, square('e', 1), square('e', 8), 0, 0, 0, 0, 0, 0, 0},
      {"kings in contact", 0, square('e', 1), square('e', 2), 0, 0, 0, 0, 0, 0, 99999},
      {"two men on a square", 0, square('e', 1), square('e', 8), WROOK, square('e', 1), 0, 0, 0, 0, 99999},
      {"a king as a man", 0, square('e', 1), square('e', 8), WKING, square('a', 1), 0, 0, 0, 0, 99999},
      {"square off the board", 0, square('e', 1), square('e', 8), WROOK, 64, 0, 0, 0, 0, 99999},
      {"pawn on the last rank", 0, square('e', 1), square('e', 8), WPAWN, square('a', 8), 0, 0, 0, 0, 99999},
      {"table not made (KQKR)", 0, square('e', 1), square('e', 8), WQUEEN, square('a', 1), BROOK, square('h', 1), 0, 0, 99999},
      {"five men", 0, square('e', 1), square('e', 8), WQUEEN, square('a', 1), WROOK, square('b', 1), BPAWN, square('c', 5), 99999},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lib.probe(c.side, c.wk, c.bk, c.p1, c.s1, c.p2, c.s2, c.p3, c.s3), c.expected) << c.what;
}

// Every KPK entry through the library, against the solver's own values.
TEST(VornLibrary, ProbesAgreeWithTheSolvedTable) {
  Library& lib = library();
  ASSERT_NE(lib.load, nullptr);
  lib.load(lib.dir.c_str(), 0, 1);
  const SmallTables& small = small_tables();
  int id = table_by_name("KPK");
  for (int stm = 0; stm < 2; ++stm)
    for (uint32_t index = 0; index < table(id).size; ++index) {
      Pos p;
      int v = small.set.values[id][stm][index];
      if (v == VALUE_BROKEN || !decode(id, index, stm, &p)) continue;
      int d = distance_of_value(v);
      int expected = v == VALUE_DRAW ? 0 : d % 2 ? 20000 - 40 * d : -(20000 - 40 * d);
      ASSERT_EQ(lib.probe(stm, p.men[0].sq, p.men[1].sq, p.men[2].code, p.men[2].sq, 0, 0, 0, 0), expected)
          << vorn_fen(p);
    }
}

// Load type 0 loads nothing; a folder without files knows nothing.
TEST(VornLibrary, KnowsNothingWhenTheLoadTypeOrTheFolderGivesNothing) {
  Library& lib = library();
  ASSERT_NE(lib.load, nullptr);
  const int mate_in_1[9] = {0, square('g', 6), square('h', 8), WROOK, square('a', 1), 0, 0, 0, 0};
  auto probe = [&] {
    const int* a = mate_in_1;
    return lib.probe(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  };
  EXPECT_EQ(lib.load(lib.dir.c_str(), 4 << 20, 0), 0);
  EXPECT_EQ(probe(), 99999);
  EXPECT_EQ(lib.load("/nonexistent/vorn", 4 << 20, 1), 0);
  EXPECT_EQ(probe(), 99999);
  // The path as the engine passes it, without the separator.
  EXPECT_EQ(lib.load(lib.dir.c_str(), 4 << 20, 3), 5);
  EXPECT_EQ(probe(), 19960);
}

// Probes from several threads at once give what one thread gives.
TEST(VornLibrary, ConcurrentProbesAgree) {
  Library& lib = library();
  ASSERT_NE(lib.load, nullptr);
  lib.load(lib.dir.c_str(), 0, 1);
  auto sweep = [&](unsigned long long* sum) {
    unsigned long long s = 0;
    for (int wk = 0; wk < 64; ++wk)
      for (int bk = 0; bk < 64; bk += 3)
        for (int r = 0; r < 64; r += 5) {
          int v = lib.probe(wk & 1, wk, bk, BROOK, r, 0, 0, 0, 0);
          s = s * 31 + (unsigned)v;
        }
    *sum = s;
  };
  unsigned long long alone = 0;
  sweep(&alone);
  unsigned long long sums[4];
  std::vector<std::thread> threads;
  for (unsigned long long& s : sums) threads.emplace_back(sweep, &s);
  for (std::thread& t : threads) t.join();
  for (unsigned long long s : sums) EXPECT_EQ(s, alone);
}
