// mpi.h - the few MPI calls the engine makes, for the Windows programs,
// which have no MPI library: a world of one process, rank 0 of 1. Nothing
// is ever sent to another process, as there is none; a probe finds no
// message, and a blocking receive, which could never be served, ends the
// program as an MPI error would.
#pragma once

#include <cstdint>

typedef int MPI_Comm;
typedef int MPI_Errhandler;
typedef int MPI_Datatype;
typedef int MPI_Request;
typedef int MPI_Op;
typedef intptr_t MPI_Aint;

struct MPI_Status {
  int MPI_SOURCE;
  int MPI_TAG;
  int MPI_ERROR;
  int count;
};

enum {
  MPI_SUCCESS = 0,
  MPI_COMM_WORLD = 1,
  MPI_DATATYPE_NULL = 0,
  MPI_CHAR = 1,
  MPI_INT = 2,
  MPI_BYTE = 3,
  MPI_REQUEST_NULL = 0,
  MPI_ANY_SOURCE = -2,
  MPI_ANY_TAG = -1,
  MPI_MAX_PROCESSOR_NAME = 256,
  MPI_THREAD_SINGLE = 0,
  MPI_THREAD_FUNNELED = 1,
  MPI_THREAD_SERIALIZED = 2,
  MPI_THREAD_MULTIPLE = 3,
  MPI_UNDEFINED = -32766,
  MPI_ERRORS_ARE_FATAL = 1,
  MPI_ERRORS_RETURN = 2,
  MPI_MIN = 1
};

#define MPI_STATUS_IGNORE ((MPI_Status*)nullptr)

int MPI_Init(int* argc, char*** argv);
int MPI_Init_thread(int* argc, char*** argv, int required, int* provided);
int MPI_Initialized(int* flag);
int MPI_Finalized(int* flag);
int MPI_Finalize();
int MPI_Abort(MPI_Comm comm, int code);
int MPI_Comm_size(MPI_Comm comm, int* size);
int MPI_Comm_rank(MPI_Comm comm, int* rank);
int MPI_Get_processor_name(char* name, int* length);
int MPI_Type_create_struct(int count, const int lengths[], const MPI_Aint displacements[],
                           const MPI_Datatype types[], MPI_Datatype* type);
int MPI_Type_contiguous(int count, MPI_Datatype old_type, MPI_Datatype* type);
int MPI_Type_commit(MPI_Datatype* type);
int MPI_Type_free(MPI_Datatype* type);
int MPI_Send(const void* buffer, int count, MPI_Datatype type, int rank, int tag, MPI_Comm comm);
int MPI_Isend(const void* buffer, int count, MPI_Datatype type, int rank, int tag, MPI_Comm comm,
              MPI_Request* request);
int MPI_Request_free(MPI_Request* request);
int MPI_Test(MPI_Request* request, int* done, MPI_Status* status);
int MPI_Wait(MPI_Request* request, MPI_Status* status);
int MPI_Iprobe(int rank, int tag, MPI_Comm comm, int* arrived, MPI_Status* status);
int MPI_Probe(int rank, int tag, MPI_Comm comm, MPI_Status* status);
int MPI_Recv(void* buffer, int count, MPI_Datatype type, int rank, int tag, MPI_Comm comm,
             MPI_Status* status);
int MPI_Get_count(const MPI_Status* status, MPI_Datatype type, int* count);
int MPI_Barrier(MPI_Comm comm);
int MPI_Allreduce(const void* in, void* out, int count, MPI_Datatype type, MPI_Op op, MPI_Comm comm);
int MPI_Ibarrier(MPI_Comm comm, MPI_Request* request);
int MPI_Comm_set_errhandler(MPI_Comm comm, MPI_Errhandler handler);
