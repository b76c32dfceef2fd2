// vorn_store.cpp - table files: the header, writing, mapping, and
// the generator that solves tables in dependency order and writes them.

#include "vorn_store.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include "vorn_map.h"
#include "vorn_solve.h"

namespace vorn {

static const char MAGIC[8] = {'V', 'O', 'R', 'N', 'B', 'B', '0', '1'};

std::string table_file(const std::string& dir, int table_id) {
  std::string path = dir;
  // A separator is added only when dir is non-empty and lacks one, so an empty dir gives the bare
  // name, such as "KQKR.vbb".
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + table(table_id).name + ".vbb";
}

// The same header is built for writing and for checking, so map_table can test the magic, the name
// and the size with one 32-byte compare. The name goes in without its NUL, as the memset already
// zeroed the rest. The size is written least significant byte first on any host: 65536 entries
// become bytes 00 00 01 00 at offsets 16 to 19.
static void make_header(int table_id, uint8_t* header) {
  memset(header, 0, FILE_HEADER_SIZE);
  memcpy(header, MAGIC, 8);
  const Table& t = table(table_id);
  memcpy(header + 8, t.name, strlen(t.name));
  for (int i = 0; i < 4; ++i) header[16 + i] = (uint8_t)(t.size >> (8 * i));
}

bool write_table(const std::string& dir, int table_id, const std::vector<uint8_t> values[2]) {
  const Table& t = table(table_id);
  // Both arrays must hold exactly one byte per entry, or the file would not match the length that
  // map_table expects.
  if (values[0].size() != t.size || values[1].size() != t.size) return false;
  // Written under a temporary name and renamed, so that a broken run never
  // leaves a file that looks whole.
  std::string path = table_file(dir, table_id);
  std::string part = path + ".part";
  FILE* f = fopen(part.c_str(), "wb");
  if (!f) return false;
  uint8_t header[FILE_HEADER_SIZE];
  make_header(table_id, header);
  bool ok = fwrite(header, 1, sizeof header, f) == sizeof header &&
            fwrite(values[0].data(), 1, t.size, f) == t.size &&
            fwrite(values[1].data(), 1, t.size, f) == t.size;
  // fclose runs even after a failed write so the handle is released; its own result counts too, as
  // buffered data is written out there.
  ok = fclose(f) == 0 && ok;
  if (ok) ok = rename(part.c_str(), path.c_str()) == 0;
  // On any failure the partial file is deleted, so only a complete file ever carries the real
  // name.
  if (!ok) remove(part.c_str());
  return ok;
}

bool map_table(const std::string& dir, int table_id, const uint8_t* values[2]) {
  const Table& t = table(table_id);
  std::string path = table_file(dir, table_id);
  // The header plus one byte per entry for each side to move: 65536 entries give 32 + 131072 =
  // 131104 bytes.
  const size_t length = FILE_HEADER_SIZE + 2 * (size_t)t.size;
  const void* data = map_file(path, length);
  if (!data) return false;
  uint8_t header[FILE_HEADER_SIZE];
  make_header(table_id, header);
  // On a mismatch the mapping is dropped here, since the caller never receives the pointer.
  if (memcmp(data, header, FILE_HEADER_SIZE) != 0) {
    unmap_file(data, length);
    return false;
  }
  // The white-to-move array comes first, the black-to-move array right after it, in the order
  // write_table wrote them.
  const uint8_t* base = static_cast<const uint8_t*>(data) + FILE_HEADER_SIZE;
  values[0] = base;
  values[1] = base + t.size;
  return true;
}

TableSet* map_all_tables(const std::string& dir, int* mapped_count) {
  // The empty parentheses zero every pointer, so tables whose file fails to map stay null and
  // previous starts null.
  TableSet* set = new TableSet();
  int mapped = 0;
  for (int id = 0; id < TABLE_COUNT; ++id) {
    const uint8_t* values[2];
    if (map_table(dir, id, values)) {
      set->values[id][0] = values[0];
      set->values[id][1] = values[1];
      ++mapped;
    }
  }
  if (mapped_count) *mapped_count = mapped;
  return set;
}

// The tables a table leads to by captures and promotions.
static void mark_needed(int id, std::vector<bool>& needed) {
  // The flag also marks a table as visited, so a table reached along several paths is expanded
  // once.
  if (needed[id]) return;
  needed[id] = true;
  const Table& t = table(id);
  // Slots 0 and 1 are the kings, which are never captured.
  for (int i = 2; i < t.count; ++i) {
    // Without man i (a capture).
    Pos p{};
    p.count = 0;
    for (int j = 0; j < t.count; ++j)
      if (j != i) p.men[p.count++] = Man{t.codes[j], 0};
    if (p.count > 2) {
      Location loc;
      // Squares do not matter to the material; spread them out.
      for (int j = 0; j < p.count; ++j) p.men[j].sq = 9 + 9 * j;
      loc = locate(p);
      if (loc.table >= 0) mark_needed(loc.table, needed);
    }
    if (kind_of(t.codes[i]) == W_PAWN) {
      for (int k = W_QUEEN; k <= W_KNIGHT; ++k) {
        Pos q{};
        q.count = t.count;
        for (int j = 0; j < t.count; ++j) q.men[j] = Man{t.codes[j], 9 + 9 * j};
        // A non-zero side means black, and adding 6 gives the black code of kind k, as in the
        // table codes.
        q.men[i].code = side_of(t.codes[i]) ? k + 6 : k;
        Location loc = locate(q);
        if (loc.table >= 0) mark_needed(loc.table, needed);
      }
    }
  }
}

bool generate_tables(const std::string& dir, const std::vector<std::string>& names, FILE* log) {
  // With no names every table is needed, and mark_needed is then never called.
  std::vector<bool> needed(TABLE_COUNT, names.empty());
  for (const std::string& name : names) {
    int id = table_by_name(name.c_str());
    if (id < 0) {
      if (log) fprintf(log, "vorn: no endgame %s\n", name.c_str());
      return false;
    }
    mark_needed(id, needed);
  }
  // Zeroed, so a table not yet solved or mapped reads as missing to lookup_value.
  TableSet known{};
  auto start = std::chrono::steady_clock::now();
  // Table order is dependency order: each table's successors come first.
  for (int id = 0; id < TABLE_COUNT; ++id) {
    if (!needed[id]) continue;
    const uint8_t* values[2];
    // A file that already maps with the right header is reused, not solved again.
    if (map_table(dir, id, values)) {
      known.values[id][0] = values[0];
      known.values[id][1] = values[1];
      continue;
    }
    auto t0 = std::chrono::steady_clock::now();
    SolveResult r = solve_table(id, known);
    if (!r.ok) {
      if (log) fprintf(log, "vorn: %s cannot be solved (a table it leads to is missing)\n", table(id).name);
      return false;
    }
    if (!write_table(dir, id, r.values)) {
      if (log) fprintf(log, "vorn: cannot write %s\n", table_file(dir, id).c_str());
      return false;
    }
    // The tables that follow read this one from its file: mapped pages
    // cost no memory of the solver's own.
    if (!map_table(dir, id, values)) {
      if (log) fprintf(log, "vorn: cannot read back %s\n", table_file(dir, id).c_str());
      return false;
    }
    known.values[id][0] = values[0];
    known.values[id][1] = values[1];
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The entry count covers both sides to move, including the broken entries.
    if (log)
      fprintf(log, "vorn: %-5s %10u entries  %6.1fs  longest win %d/%d plies, loss %d/%d (white/black to move)\n",
              table(id).name, 2 * table(id).size, seconds, r.longest_win[0], r.longest_win[1],
              r.longest_loss[0], r.longest_loss[1]);
  }
  if (log)
    fprintf(log, "vorn: done in %.1fs\n",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return true;
}

}  // namespace vorn
