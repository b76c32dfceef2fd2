// main.cpp - the program's entry: the globals are set up, then the engine
// runs until "quit", the end of input or a failed start.

#include "driver/startup.h"

int main(int argc, char** argv) {
  init_globals();
  return run_engine(argc, argv);
}
