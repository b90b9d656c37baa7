// Normal equations solved by Cholesky: the all-pole fits of the cycle marking and the restoration
// of clipped samples.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace torvi::dsp {

// Solves m z = v for a symmetric positive definite m of size u x u (row-major, its lower triangle
// read and overwritten by the factor), z into v; false, v partly overwritten, where a pivot is not
// above 0. Each sum runs in the order of its index.
inline bool SolveSymmetric(std::vector<double>& m, std::vector<double>& v, std::size_t u) {
  for (std::size_t i = 0; i < u; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double s = m[i * u + j];
      for (std::size_t q = 0; q < j; ++q) s -= m[i * u + q] * m[j * u + q];
      if (i != j) {
        m[i * u + j] = s / m[j * u + j];
      } else if (s > 0) {
        m[i * u + i] = std::sqrt(s);
      } else {
        return false;
      }
    }
  }
  for (std::size_t i = 0; i < u; ++i) {
    double s = v[i];
    for (std::size_t q = 0; q < i; ++q) s -= m[i * u + q] * v[q];
    v[i] = s / m[i * u + i];
  }
  for (std::size_t i = u; i-- > 0;) {
    double s = v[i];
    for (std::size_t q = i + 1; q < u; ++q) s -= m[q * u + i] * v[q];
    v[i] = s / m[i * u + i];
  }
  return true;
}

}  // namespace torvi::dsp
