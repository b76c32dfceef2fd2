// interim_tables.h - TEMPORARY: stand-ins for the hash-table sizes and
// allocation until the real hash-table code is merged; this header and
// interim_tables.cpp are deleted then.
#pragma once

// Gives thread record 0 (created when missing) zeroed pawn and evaluation
// tables of the default sizes, when it has none.
void interim_alloc_tables();
