// vorn_store.h - the data files (one per endgame), writing them, mapping
// them into memory for probing, and making the missing ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn_table.h"

namespace vorn {

// File layout, little-endian: the 8 bytes "VORNBB01", the table's name in 8
// bytes (NUL-padded), its entries per side as a 32-bit word, 12 bytes of
// zeros; then the values with white to move and those with black to move,
// one byte per entry.
enum { FILE_HEADER_SIZE = 32 };

// The file of a table in dir ("dir/KQKR.vbb"); dir may be empty.
std::string table_file(const std::string& dir, int table_id);

bool write_table(const std::string& dir, int table_id, const std::vector<uint8_t> values[2]);

// Maps the file of a table read-only; false when it is missing or not a
// table of the right name and size. The mapping stays for the process.
bool map_table(const std::string& dir, int table_id, const uint8_t* values[2]);

// Maps every table file in dir into a new set (tables without a file are
// left null). Never freed: probes may still read an older set.
TableSet* map_all_tables(const std::string& dir, int* mapped_count);

// Makes the files of the named tables (all when names is empty) that are
// missing in dir, with the tables they depend on; progress lines go to
// log when it is not null. False on a write error or missing dependency.
bool generate_tables(const std::string& dir, const std::vector<std::string>& names, FILE* log);

}  // namespace vorn
