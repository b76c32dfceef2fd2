// mpi_stand_in.cpp - the one-process world of mpi.h: rank 0 of 1, the
// computer's name as the processor name, messages that go nowhere.

#include "mpi.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Set by MPI_Init and read by MPI_Initialized; MPI_Finalize sets finished but leaves this at 1.
static int started = 0;
static int finished = 0;

int MPI_Init(int*, char***) {
  started = 1;
  return MPI_SUCCESS;
}

int MPI_Init_thread(int* argc, char*** argv, int, int* provided) {
  *provided = MPI_THREAD_SINGLE;
  // Whatever level is asked for, one thread is all that is offered.
  return MPI_Init(argc, argv);
}

int MPI_Initialized(int* flag) {
  *flag = started;
  return MPI_SUCCESS;
}

int MPI_Finalized(int* flag) {
  *flag = finished;
  return MPI_SUCCESS;
}

int MPI_Finalize() {
  finished = 1;
  return MPI_SUCCESS;
}

// Ends the process with code, so the int return is never reached.
int MPI_Abort(MPI_Comm, int code) { exit(code); }

int MPI_Comm_size(MPI_Comm, int* size) {
  *size = 1;
  return MPI_SUCCESS;
}

int MPI_Comm_rank(MPI_Comm, int* rank) {
  *rank = 0;
  return MPI_SUCCESS;
}

int MPI_Get_processor_name(char* name, int* length) {
  DWORD size = MPI_MAX_PROCESSOR_NAME;
  // The name buffer must hold MPI_MAX_PROCESSOR_NAME bytes; GetComputerNameA gets that size and
  // rewrites it on success; on failure the name is "localhost".
  if (!GetComputerNameA(name, &size)) snprintf(name, MPI_MAX_PROCESSOR_NAME, "localhost");
  *length = (int)strlen(name);
  return MPI_SUCCESS;
}

int MPI_Type_create_struct(int, const int[], const MPI_Aint[], const MPI_Datatype[], MPI_Datatype* type) {
  *type = MPI_BYTE;
  return MPI_SUCCESS;
}

int MPI_Type_contiguous(int, MPI_Datatype, MPI_Datatype* type) {
  *type = MPI_BYTE;
  return MPI_SUCCESS;
}

int MPI_Type_commit(MPI_Datatype*) { return MPI_SUCCESS; }

int MPI_Type_free(MPI_Datatype* type) {
  *type = MPI_DATATYPE_NULL;
  return MPI_SUCCESS;
}

// There is no other process to send to: the message is dropped.
int MPI_Send(const void*, int, MPI_Datatype, int, int, MPI_Comm) { return MPI_SUCCESS; }

int MPI_Isend(const void*, int, MPI_Datatype, int, int, MPI_Comm, MPI_Request* request) {
  *request = MPI_REQUEST_NULL;
  return MPI_SUCCESS;
}

int MPI_Request_free(MPI_Request* request) {
  *request = MPI_REQUEST_NULL;
  return MPI_SUCCESS;
}

// A request is finished as soon as it is made, so every test reports it done.
int MPI_Test(MPI_Request* request, int* done, MPI_Status*) {
  *request = MPI_REQUEST_NULL;
  *done = 1;
  return MPI_SUCCESS;
}

int MPI_Wait(MPI_Request* request, MPI_Status*) {
  *request = MPI_REQUEST_NULL;
  return MPI_SUCCESS;
}

int MPI_Iprobe(int, int, MPI_Comm, int* arrived, MPI_Status*) {
  *arrived = 0;
  return MPI_SUCCESS;
}

// Never returns: the int type only lets MPI_Probe and MPI_Recv hand on its result.
static int never_served(const char* call) {
  fprintf(stderr, "%s: no message can come in a run of one process\n", call);
  exit(1);
}

int MPI_Probe(int, int, MPI_Comm, MPI_Status*) { return never_served("MPI_Probe"); }

int MPI_Recv(void*, int, MPI_Datatype, int, int, MPI_Comm, MPI_Status*) {
  return never_served("MPI_Recv");
}

int MPI_Get_count(const MPI_Status* status, MPI_Datatype, int* count) {
  *count = status ? status->count : 0;
  return MPI_SUCCESS;
}

int MPI_Barrier(MPI_Comm) { return MPI_SUCCESS; }

// Reduced over one process, the values are its own.
int MPI_Allreduce(const void* in, void* out, int count, MPI_Datatype type, MPI_Op, MPI_Comm) {
  // Copies count ints for MPI_INT and count bytes for any other type (3 MPI_INT with 4-byte ints
  // is 12 bytes); memmove also allows in and out to be one buffer.
  memmove(out, in, (size_t)count * (type == MPI_INT ? sizeof(int) : 1));
  return MPI_SUCCESS;
}

// One process is at the barrier at once: the request is complete.
int MPI_Ibarrier(MPI_Comm, MPI_Request* request) {
  *request = MPI_REQUEST_NULL;
  return MPI_SUCCESS;
}

// The handler is dropped: no call here returns an error.
int MPI_Comm_set_errhandler(MPI_Comm, MPI_Errhandler) { return MPI_SUCCESS; }
