// Centred binomial noise (FIPS 203 Algorithm 8, SamplePolyCBD_eta), shared by every build.
#pragma once

#include <cstdint>

#include "mlkem/engine/poly.h"

namespace vesk::mlkem::ref {

void poly_cbd2(Poly &r, const std::uint8_t buf[128]);  // eta = 2, coefficients in [-2, 2]
void poly_cbd3(Poly &r, const std::uint8_t buf[192]);  // eta = 3, coefficients in [-3, 3]

template <int Eta>
inline void poly_cbd(Poly &r, const std::uint8_t *buf) {
  static_assert(Eta == 2 || Eta == 3);
  if constexpr (Eta == 2) {
    poly_cbd2(r, buf);
  } else {
    poly_cbd3(r, buf);
  }
}

}  // namespace vesk::mlkem::ref
