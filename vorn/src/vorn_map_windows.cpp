// vorn_map_windows.cpp - table files mapped with CreateFileMapping.

#include "vorn_map.h"

#include <windows.h>

namespace vorn {

const void* map_file(const std::string& path, size_t length) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || (unsigned long long)size.QuadPart != (unsigned long long)length) {
    CloseHandle(file);
    return nullptr;
  }
  // The view keeps the mapping, and the mapping the file, open.
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  CloseHandle(file);
  if (!mapping) return nullptr;
  const void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, length);
  CloseHandle(mapping);
  return data;
}

void unmap_file(const void* data, size_t) { UnmapViewOfFile(data); }

}  // namespace vorn
