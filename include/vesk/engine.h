/* libvesk-pqc: engine-level exports (the deterministic engine instances of both builds, the
   native AVX2 routines and the SLH-DSA engine), for validation suites and careful users. */
#ifndef VESK_ENGINE_H
#define VESK_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/engine/mldsa.h"
#include "vesk/engine/mldsa_avx2.h"
#include "vesk/engine/mlkem.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/engine/slhdsa.h"
#include "vesk/export.h"

#endif /* VESK_ENGINE_H */
