// vorn_map_posix.cpp - table files mapped with mmap.

#include "vorn_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

const void* map_file(const std::string& path, size_t length) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st;
  // Checking the size before mapping turns away truncated files and files of another table before
  // any byte is read.
  if (fstat(fd, &st) != 0 || (size_t)st.st_size != length) {
    close(fd);
    return nullptr;
  }
  void* data = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  // Closing the descriptor does not end the mapping, which keeps its own reference to the file
  // until munmap.
  close(fd);
  return data == MAP_FAILED ? nullptr : data;
}

void unmap_file(const void* data, size_t length) { munmap(const_cast<void*>(data), length); }

}  // namespace vorn
