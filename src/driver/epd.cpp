// epd.cpp - EPD files for "runeval" and "runsearch".
//   open_epd_file ... the file and the header both tools print
//   read_epd_line ... one line to the FEN text of its position
//   close_epd_file

#include "driver/epd.h"

#include <cerrno>
#include <cstring>

#include "driver/commands.h"
#include "driver/startup.h"

bool open_epd_file(EpdFile* epd, const char* name) {
  epd->line_count = 0;
  epd->name = name;
  epd->file = fopen(name, "r");
  if (!epd->file) {
    print_message("epd file not found!\n");
    return false;
  }
  // The table style heads the rows the root search prints for each line.
  if (pv_style == 1) {
    print_message("\n\t\tNodes     Time      NPS      splits     bad\n"
                  "\t\t=====     ====      ===      ======     ===\n");
  } else {
    print_message("******************************************\n");
  }
  return true;
}

bool read_epd_line(EpdFile* epd, char* fen) {
  char line[INPUT_LINE_SIZE];
  errno = 0;
  long length = read_text_line(epd->file, line, sizeof line);
  if (length == LINE_NOT_TEXT) {
    print_message("Error (not a text file, NUL byte in line %d): %s\n", epd->line_count + 1,
                  epd->name);
    return false;
  }
  if (length < 0) {
    // A folder opens as a file and fails only when it is read (EISDIR).
    if (ferror(epd->file))
      print_message("Error (cannot read EPD file, %s): %s\n", strerror(errno ? errno : EIO),
                    epd->name);
    return false;
  }
  epd->line_count++;
  fen[0] = '\0';
  // Line ends are cut by the word splitter, so nothing else of the line is
  // lost, a last line without one included.
  const char* kept_end = line + strlen(line);
  bool cut = length > kept_end - line;
  char* words[MAX_TOKENS];
  int count = tokenize_command(line, words);
  // 255 characters hold at most 128 words, far from the splitter's limit.
  if (count == TOKENS_OVERFLOW || words[0] == nullptr) return true;
  int whole = 0;
  while (whole < EPD_POSITION_FIELDS && words[whole]) whole++;
  // The last word of a cut line goes on beyond what was kept, unless the
  // cut fell just after it.
  if (cut && words[whole] == nullptr && words[whole - 1] + strlen(words[whole - 1]) == kept_end)
    whole--;
  // A position cut short could still read as a legal one, and the wrong one.
  if (cut && whole < EPD_POSITION_FIELDS) {
    print_message("Error (position text too long): line %d\n", epd->line_count);
    return true;
  }
  size_t used = 0;
  for (int i = 0; i < whole; i++) {
    size_t word_length = strlen(words[i]);
    memcpy(fen + used, words[i], word_length);
    used += word_length;
    fen[used++] = ' ';
  }
  fen[used] = '\0';
  return true;
}

void close_epd_file(EpdFile* epd) {
  fclose(epd->file);
  epd->file = nullptr;
}
