// vorn_table.cpp - the list of endgames in solving order, the naming of a
// material, and the index of a position: symmetry by the white king's
// square, like men in square order, pawns on their 48 squares.

#include "vorn_table.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vorn {

static Table tables[TABLE_COUNT];
// A material of up to two men besides the kings, by their codes (the
// smaller first, 0 for none): the table and whether colours are swapped.
static int table_of_material[13][13];
static bool swapped_material[13][13];

static const char KIND_LETTERS[] = "_KQRBNP";

// White is the stronger side: more men, or the same number of men whose
// kinds, strongest first, compare as stronger (a smaller kind is stronger).
static bool white_is_stronger(const int* white, int nw, const int* black, int nb) {
  if (nw != nb) return nw > nb;
  for (int i = 0; i < nw; ++i)
    if (white[i] != black[i]) return white[i] < black[i];
  return true;
}

static void build_tables() {
  struct Candidate {
    int white[2], nw, black[2], nb;
  };
  Candidate found[64];
  int n = 0;
  // All sets of one or two men besides the kings, white the stronger side.
  for (int total = 1; total <= 2; ++total)
    for (int nw = total; nw >= 0; --nw) {
      int nb = total - nw;
      for (int a = W_QUEEN; a <= W_PAWN; ++a)
        for (int b = a; b <= W_PAWN; ++b)
          for (int c = W_QUEEN; c <= W_PAWN; ++c) {
            Candidate k{};
            k.nw = nw;
            k.nb = nb;
            if (nw == 2) {
              if (c != W_QUEEN) continue;
              k.white[0] = a, k.white[1] = b;
            } else if (nw == 1 && nb == 1) {
              if (b != a) continue;
              k.white[0] = a, k.black[0] = c;
            } else if (nw == 1) {
              if (b != a || c != W_QUEEN) continue;
              k.white[0] = a;
            } else {
              continue;
            }
            if (!white_is_stronger(k.white, k.nw, k.black, k.nb)) continue;
            found[n++] = k;
          }
    }
  for (int i = 0; i < n; ++i) {
    Table& t = tables[i];
    const Candidate& k = found[i];
    t.count = 2 + k.nw + k.nb;
    t.codes[0] = W_KING;
    t.codes[1] = B_KING;
    int m = 2;
    for (int j = 0; j < k.nw; ++j) t.codes[m++] = k.white[j];
    for (int j = 0; j < k.nb; ++j) t.codes[m++] = k.black[j] + 6;
    t.pawns = 0;
    for (int j = 2; j < t.count; ++j) t.pawns += kind_of(t.codes[j]) == W_PAWN;
    t.king_squares = t.pawns ? 32 : 16;
    uint64_t size = t.king_squares * 64;
    for (int j = 2; j < t.count; ++j) size *= kind_of(t.codes[j]) == W_PAWN ? 48 : 64;
    t.size = (uint32_t)size;
    int c = 0;
    t.name[c++] = 'K';
    for (int j = 0; j < k.nw; ++j) t.name[c++] = KIND_LETTERS[k.white[j]];
    t.name[c++] = 'K';
    for (int j = 0; j < k.nb; ++j) t.name[c++] = KIND_LETTERS[k.black[j]];
    t.name[c] = '\0';
  }
  // Solving order: fewer men, then fewer pawns; stable otherwise.
  std::stable_sort(tables, tables + n, [](const Table& x, const Table& y) {
    return x.count != y.count ? x.count < y.count : x.pawns < y.pawns;
  });
  for (int a = 0; a < 13; ++a)
    for (int b = 0; b < 13; ++b) table_of_material[a][b] = -1;
  for (int i = 0; i < n; ++i) {
    const Table& t = tables[i];
    int a = t.codes[2], b = t.count > 3 ? t.codes[3] : 0;
    int lo = std::min(a, b), hi = std::max(a, b);
    table_of_material[lo][hi] = i;
    swapped_material[lo][hi] = false;
    int fa = flip_colour(a), fb = b ? flip_colour(b) : 0;
    lo = std::min(fa, fb), hi = std::max(fa, fb);
    if (table_of_material[lo][hi] < 0) {
      table_of_material[lo][hi] = i;
      swapped_material[lo][hi] = true;
    }
  }
}

static void init_tables() {
  static std::once_flag once;
  std::call_once(once, build_tables);
}

const Table& table(int id) {
  init_tables();
  return tables[id];
}

int table_by_name(const char* name) {
  init_tables();
  for (int i = 0; i < TABLE_COUNT; ++i)
    if (strcmp(tables[i].name, name) == 0) return i;
  return -1;
}

static inline int pawn_slot(int sq) { return sq - 8; }

Location locate(const Pos& p) {
  init_tables();
  Location loc{-1, 0, 0};
  if (p.count < 2 || p.count > MAX_MEN) return loc;
  if (p.count == 2) {
    loc.table = -2;
    return loc;
  }
  int a = p.men[2].code, b = p.count > 3 ? p.men[3].code : 0;
  int lo = std::min(a, b), hi = std::max(a, b);
  int id = table_of_material[lo][hi];
  if (id < 0) return loc;
  bool swap = swapped_material[lo][hi];
  const Table& t = tables[id];
  // The men in the table's colours, and the symmetry of the white king.
  int sq[MAX_MEN], code[MAX_MEN];
  for (int i = 0; i < p.count; ++i) {
    code[i] = swap ? flip_colour(p.men[i].code) : p.men[i].code;
    sq[i] = swap ? p.men[i].sq ^ 56 : p.men[i].sq;
  }
  int wk = code[0] == W_KING ? 0 : 1, bk = 1 - wk;
  int flip = 0;
  if ((sq[wk] & 7) >= 4) flip ^= 7;
  if (!t.pawns && (sq[wk] >> 3) >= 4) flip ^= 56;
  int slot_sq[MAX_MEN];
  slot_sq[0] = sq[wk] ^ flip;
  slot_sq[1] = sq[bk] ^ flip;
  // Fill the slots of the other men by code; like men in square order.
  bool used[MAX_MEN] = {true, true, false, false};
  for (int s = 2; s < t.count; ++s) {
    int best = -1;
    for (int i = 2; i < p.count; ++i)
      if (!used[i] && code[i] == t.codes[s] && (best < 0 || (sq[i] ^ flip) < (sq[best] ^ flip))) best = i;
    if (best < 0) return loc;
    used[best] = true;
    slot_sq[s] = sq[best] ^ flip;
  }
  uint32_t index = (slot_sq[0] >> 3) * 4 + (slot_sq[0] & 7);
  index = index * 64 + slot_sq[1];
  for (int s = 2; s < t.count; ++s) {
    if (kind_of(t.codes[s]) == W_PAWN) {
      int r = slot_sq[s] >> 3;
      if (r == 0 || r == 7) return loc;
      index = index * 48 + pawn_slot(slot_sq[s]);
    } else {
      index = index * 64 + slot_sq[s];
    }
  }
  loc.table = id;
  loc.stm = swap ? p.stm ^ 1 : p.stm;
  loc.index = index;
  return loc;
}

bool decode(int table_id, uint32_t index, int stm, Pos* out) {
  const Table& t = table(table_id);
  int slot_sq[MAX_MEN];
  for (int s = t.count - 1; s >= 2; --s) {
    if (kind_of(t.codes[s]) == W_PAWN) {
      slot_sq[s] = index % 48 + 8;
      index /= 48;
    } else {
      slot_sq[s] = index % 64;
      index /= 64;
    }
  }
  slot_sq[1] = index % 64;
  index /= 64;
  slot_sq[0] = (index / 4) * 8 + index % 4;
  for (int a = 0; a < t.count; ++a)
    for (int b = a + 1; b < t.count; ++b) {
      if (slot_sq[a] == slot_sq[b]) return false;
      if (t.codes[a] == t.codes[b] && slot_sq[a] > slot_sq[b]) return false;
    }
  out->stm = stm;
  out->count = t.count;
  for (int s = 0; s < t.count; ++s) out->men[s] = Man{t.codes[s], slot_sq[s]};
  return true;
}

int lookup_value(const TableSet& set, const Pos& p) {
  Location loc = locate(p);
  if (loc.table == -2) return VALUE_DRAW;
  if (loc.table < 0) return -1;
  const uint8_t* values = set.values[loc.table][loc.stm];
  if (!values) return -1;
  int v = values[loc.index];
  return v == VALUE_BROKEN ? -1 : v;
}

}  // namespace vorn
