// vorn_map.h - a table file mapped read-only into memory, for the life of
// the process or until unmapped: mmap on Linux (vorn_map_posix.cpp), a file
// mapping on Windows (vorn_map_windows.cpp); the build picks one.
#pragma once

#include <cstddef>
#include <string>

namespace vorn {

// The whole file at path, which must be exactly length bytes long; null
// when it cannot be opened or mapped or has another length.
const void* map_file(const std::string& path, size_t length);
void unmap_file(const void* data, size_t length);

}  // namespace vorn
