// startup.cpp - the driver's settings, the one-time set-up of globals, the
// configuration file and the command line, the start-up sequence of every
// process with the main loop of process 0, and the ends of the program.

#include "driver/startup.h"

#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/position.h"
#include "driver/commands.h"
#include "driver/startup_hooks.h"
#include "eval/pcsq.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "search/cluster.h"
#include "search/cluster_checks.h"
#include "search/records.h"
#include "search/threads.h"

int engine_side = 1;
int pv_style = 0;
int resign_value = 600;
int resign_count = 0;
int ponder_on = 0;
int analysis_mode = 0;
int game_result = 0;
Move ponder_move = 0;

static const char CONFIG_FILE_NAME[] = "kelvaro.ini";
// The bitbase loader is polled at this interval while start-up waits for it.
static const unsigned LOADER_POLL_US = 100000;

// The records with code in their construction (game_block) build
// themselves as static objects, and every driver setting has a constant
// start value; this is where any further one-time set-up belongs.
void init_globals() {}

void terminate_processes() {
  for (int i = 0; i < mpi_size; ++i) {
    if (i != mpi_rank) send_empty_message(i, ABORT);
  }
  for (int i = 0; i < mpi_size; ++i) print_message("Process [%d/%d] terminated.\n", i, mpi_size);
}

void finalize_and_exit(int status) {
  finalize_mpi();
  exit(status);
}

static bool is_skipped_config_line(const char* line) {
  return line[0] == '/' || line[0] == '#' || line[0] == '\n' || line[0] == '\r' ||
         line[0] == '\0';
}

ConfigStatus read_configuration(const char* path, char* text, int size) {
  text[0] = '\0';
  FILE* file = fopen(path, "r");
  if (!file) return CONFIG_MISSING;
  // One line may be as long as the whole text; a longer one cannot fit
  // anyway, and its first character still tells whether it is skipped.
  static char line[CONFIG_TEXT_SIZE];
  long used = 0;
  long length;
  ConfigStatus status = CONFIG_OK;
  while ((length = read_whole_line(file, line, sizeof line)) >= 0) {
    if (is_skipped_config_line(line)) continue;
    if (length > size - 1 - used || length > (long)sizeof line - 1) {
      status = CONFIG_TOO_LONG;
      break;
    }
    memcpy(text + used, line, (size_t)length);
    used += length;
    text[used] = '\0';
  }
  fclose(file);
  if (status != CONFIG_OK) text[0] = '\0';
  return status;
}

bool build_command_line_text(int argc, char** argv, char* text, int size) {
  long used = 0;
  text[0] = '\0';
  for (int i = 1; i < argc; ++i) {
    long length = (long)strlen(argv[i]);
    if (1 + length > size - 1 - used) {
      text[0] = '\0';
      return false;
    }
    text[used++] = ' ';
    memcpy(text + used, argv[i], (size_t)length);
    used += length;
    text[used] = '\0';
  }
  return true;
}

bool run_command_text(char* text, const char* source) {
  // A list of its own per call: a line read while a search runs is run
  // nested inside the list that started the search.
  char* tokens[MAX_TOKENS];
  int count = tokenize_command(text, tokens);
  if (count == TOKENS_OVERFLOW) {
    print_message("Error (too many words): %s holds more than %d words; none of them runs\n", source,
                  (int)MAX_WORDS);
    return true;
  }
  tokens[count] = nullptr;
  return parse_commands(tokens);
}

static void* loader_thread_proc(void*) {
  vorn_loader_thread();
  return nullptr;
}

// The loader runs while the main thread waits, so the configuration's
// bitbase settings reach it and loading has ended before any command runs.
static void load_bitbases() {
  if (!platform_start_thread(loader_thread_proc, nullptr)) {
    print_message("Error (thread): %s\n", "the bitbase loader could not start");
    return;
  }
  while (!vorn_loading_done) platform_sleep_us(LOADER_POLL_US);
}

// False when the run cannot go on; every process of it then comes here,
// process 0 says why, and MPI is finalised.
static bool start_mpi(int* argc, char*** argv) {
  const int level = start_mpi_process(argc, argv);
  const char* fault = cluster_start_fault(mpi_size, level);
  if (fault) {
    if (mpi_rank == 0) {
      print_message("Error (cluster): a run of %d processes cannot start: %s\n", mpi_size, fault);
    }
    finalize_mpi();
    return false;
  }
  int name_length = 0;
  MPI_Get_processor_name(processor_name, &name_length);
  print_message("Process [%d/%d] on %s : pid %d\n", mpi_rank, mpi_size, processor_name,
                platform_process_id());
  create_init_message_type();
  return true;
}

// A worker process serves the cluster's search until ABORT ends it.
static int run_worker_process() {
  if (!log_on) close_log();
  thread_records[0]->state = THREAD_READY;
  run_search_loop(thread_records[0]);
  finalize_mpi();
  return 0;
}

static void end_of_process_zero() {
  if (mpi_size > 1) terminate_processes();
  finalize_mpi();
}

int run_engine(int argc, char** argv) {
  // The locks exist before anything may print or split.
  platform_lock_init(&split_lock);
  platform_lock_init(&print_lock);
  platform_lock_init(&mpi_lock);
  open_log();
  print_message("feature done=0\n");

  start_time = get_time_ms();
  ready_thread_count = 0;
  thread_count = 1;
  create_main_thread_record();
  vorn_available = 0;
  main_block = thread_records[0]->active_block;

  init_attack_tables();
  init_pcsq();
  set_start_position(&game_block);

  engine_side = 1;
  pv_style = 0;
  resign_value = 600;
  resign_count = 0;
  open_book();

  // The joined text serves the configuration, then the command line, then
  // each input line of the main loop.
  static char text[CONFIG_TEXT_SIZE];
  switch (read_configuration(CONFIG_FILE_NAME, text, sizeof text)) {
    case CONFIG_MISSING:
      print_message("Kelvaro.ini not found!\n");
      return 0;
    case CONFIG_TOO_LONG:
      print_message("Error (configuration too long): %s holds more than %d characters of commands; "
                    "none of them runs\n",
                    CONFIG_FILE_NAME, (int)CONFIG_TEXT_SIZE - 1);
      break;
    case CONFIG_OK:
      if (!run_command_text(text, CONFIG_FILE_NAME)) return 0;
      break;
  }

  load_bitbases();
  if (!start_mpi(&argc, &argv)) {
    if (!log_on) close_log();
    return 1;
  }
  if (mpi_rank != 0) return run_worker_process();

  bool go_on = true;
  if (build_command_line_text(argc, argv, text, sizeof text)) {
    print_log("<COMMAND LINE>%s\n", text);
    go_on = run_command_text(text, "the command line");
  } else {
    print_message("Error (command line too long): more than %d characters; none of it runs\n",
                  (int)CONFIG_TEXT_SIZE - 1);
  }

  if (go_on) {
    // The log stays only when asked for by now.
    if (!log_on) close_log();
    print_log("==============================\n");
    while (read_input_line(text)) {
      if (!run_command_text(text, "the input line")) break;
    }
  }
  end_of_process_zero();
  return 0;
}
