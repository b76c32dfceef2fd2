// find_magics.cpp - searches the slider magic multipliers that attacks.cpp
// compiles in, and checks the fixed ones it is given.
//
// Build and run:  g++ -O2 -std=c++17 -o find_magics bench/find_magics.cpp && ./find_magics
// Prints two C initialiser lists (bishop_magic, rook_magic) by sq64.
#include <cstdint>
#include <cstdio>
#include <vector>

typedef uint64_t u64;

static const int BISHOP_SHIFT[64] = {
    58, 59, 59, 59, 59, 59, 59, 58, 59, 59, 59, 59, 59, 59, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59, 59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59, 59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 59, 59, 59, 59, 59, 59, 58, 59, 59, 59, 59, 59, 59, 58};
static const int ROOK_SHIFT[64] = {
    52, 53, 53, 53, 53, 53, 53, 52, 53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53, 53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53, 53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53, 53, 54, 54, 53, 53, 53, 53, 53};

// Multipliers that are given rather than searched: the four rank-8 rook
// squares whose index is one bit short of the mask, and the a1 pair.
struct Fixed { int sq; bool rook; u64 magic; };
static const Fixed FIXED[] = {
    {56, true, 0x00FFFCDDFCED714AULL}, {57, true, 0x007FFCDDFCED714AULL},
    {58, true, 0x003FFFCDFFD88096ULL}, {63, true, 0x0001FFFAABFAD1A2ULL},
    {0, true, 0x0080001020400080ULL},  {0, false, 0x0002020202020200ULL}};

// Walk one ray from (r,f) by (dr,df), stopping after the first blocker.
static u64 ray(int sq, int dr, int df, u64 occ, bool to_edge_only) {
  u64 out = 0;
  int r = sq / 8 + dr, f = sq % 8 + df;
  while (r >= 0 && r < 8 && f >= 0 && f < 8) {
    int nr = r + dr, nf = f + df;
    bool last = !(nr >= 0 && nr < 8 && nf >= 0 && nf < 8);
    if (to_edge_only && last) break;
    out |= 1ULL << (r * 8 + f);
    if (occ & (1ULL << (r * 8 + f))) break;
    r = nr;
    f = nf;
  }
  return out;
}

static u64 attacks(int sq, bool rook, u64 occ, bool mask) {
  static const int D[2][4][2] = {{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}},
                                 {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
  u64 out = 0;
  for (auto& d : D[rook]) out |= ray(sq, d[0], d[1], mask ? 0 : occ, mask);
  return out;
}

static u64 rng_state = 0x9E3779B97F4A7C15ULL;
static u64 rand64() {  // xorshift64*: fixed seed so the output is reproducible
  rng_state ^= rng_state >> 12;
  rng_state ^= rng_state << 25;
  rng_state ^= rng_state >> 27;
  return rng_state * 2685821657736338717ULL;
}

// True when no two subsets with different attack sets share an index.
static bool valid(int sq, bool rook, u64 magic, const std::vector<u64>& occs,
                  const std::vector<u64>& sets) {
  int shift = rook ? ROOK_SHIFT[sq] : BISHOP_SHIFT[sq];
  std::vector<u64> table(size_t(1) << (64 - shift), 0);
  std::vector<bool> used(table.size(), false);
  for (size_t i = 0; i < occs.size(); i++) {
    size_t idx = (occs[i] * magic) >> shift;
    if (used[idx] && table[idx] != sets[i]) return false;
    used[idx] = true;
    table[idx] = sets[i];
  }
  return true;
}

static u64 find(int sq, bool rook) {
  u64 mask = attacks(sq, rook, 0, true);
  std::vector<int> bits;
  for (int b = 0; b < 64; b++)
    if (mask >> b & 1) bits.push_back(b);
  std::vector<u64> occs, sets;
  for (u64 j = 0; j < (1ULL << bits.size()); j++) {
    u64 occ = 0;
    for (size_t k = 0; k < bits.size(); k++)
      if (j >> k & 1) occ |= 1ULL << bits[k];
    occs.push_back(occ);
    sets.push_back(attacks(sq, rook, occ, false));
  }
  for (const Fixed& f : FIXED) {
    if (f.sq == sq && f.rook == rook) {
      if (valid(sq, rook, f.magic, occs, sets)) return f.magic;
      fprintf(stderr, "given %s magic for square %d is not valid\n", rook ? "rook" : "bishop", sq);
    }
  }
  for (;;) {
    u64 m = rand64() & rand64() & rand64();
    if (__builtin_popcountll((mask * m) & 0xFF00000000000000ULL) < 6) continue;
    if (valid(sq, rook, m, occs, sets)) return m;
  }
}

int main() {
  for (int rook = 0; rook < 2; rook++) {
    printf("const u64 %s_magic[64] = {\n", rook ? "rook" : "bishop");
    for (int sq = 0; sq < 64; sq++) {
      printf("%s0x%016llXULL,%s", sq % 4 == 0 ? "    " : " ", (unsigned long long)find(sq, rook),
             sq % 4 == 3 ? "\n" : "");
    }
    printf("};\n");
  }
  return 0;
}
