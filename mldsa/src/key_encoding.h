// The ML-DSA public keys as SubjectPublicKeyInfo: the three sets' key sizes and OIDs, which the
// exported public-key functions (mldsa/src/public_key.cpp) pass to common/spki.h.
#pragma once

#include "common/der.h"
#include "common/spki.h"
#include "mldsa/src/mldsa_interop/pkcs8_layout.h"

namespace vesk::mldsa_front {

inline constexpr vesk::spki::Family kPublicKeys = {{
    {mldsa::interop::kParamSets[0].public_key, vesk::der::kOidMlDsa44},
    {mldsa::interop::kParamSets[1].public_key, vesk::der::kOidMlDsa65},
    {mldsa::interop::kParamSets[2].public_key, vesk::der::kOidMlDsa87},
}};

}  // namespace vesk::mldsa_front
