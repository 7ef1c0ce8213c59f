// The ML-KEM public keys as SubjectPublicKeyInfo: the three sets' key sizes and OIDs, which the
// exported public-key functions (mlkem/src/public_key.cpp) pass to common/spki.h.
#pragma once

#include "common/der.h"
#include "common/spki.h"
#include "mlkem/engine/params.h"

namespace vesk::mlkem_front {

inline constexpr vesk::spki::Family kPublicKeys = {{
    {mlkem::public_key_bytes<mlkem::MlKem512>(), vesk::der::kOidMlKem512},
    {mlkem::public_key_bytes<mlkem::MlKem768>(), vesk::der::kOidMlKem768},
    {mlkem::public_key_bytes<mlkem::MlKem1024>(), vesk::der::kOidMlKem1024},
}};

}  // namespace vesk::mlkem_front
