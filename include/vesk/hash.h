/* libvesk-pqc: hash primitives exported for validation suites and the engines: the FIPS 202
   services of the lattice engines, SHA-2 (FIPS 180-4) and the SHA-3/SHAKE interface. */
#ifndef VESK_HASH_H
#define VESK_HASH_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"

VESK_BEGIN_DECLS

VESK_END_DECLS

#endif /* VESK_HASH_H */
