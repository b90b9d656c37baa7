/*
 * Complex division, roots and output; each operation leaves its operands unchanged.
 */
#include "MathComplex.h"

#include <cmath>
#include <cstdio>

MathComplex MathComplex::operator/(const MathComplex& b) const {
  const double d = b.re_ * b.re_ + b.im_ * b.im_;
  if (b.re_ == 0.0 && b.im_ == 0.0) {
    std::fputs("erreur : division par zero", stdout);
    std::fflush(stdout);
    return {};
  }
  return {(re_ * b.re_ + im_ * b.im_) / d, (im_ * b.re_ - re_ * b.im_) / d};
}

double MathComplex::Modulus() const { return std::sqrt(re_ * re_ + im_ * im_); }

double MathComplex::Argument() const { return std::atan2(im_, re_); }

// The halved angle stays within a quarter turn of the real axis, so this root has no negative real
// part, unlike SqrtFromParts: for 3 - 4i this gives 2 - i, the other -2 + i.
MathComplex MathComplex::Sqrt() const {
  const double r = std::sqrt(Modulus());
  const double half = Argument() / 2.0;
  return {r * std::cos(half), r * std::sin(half)};
}

MathComplex MathComplex::SqrtFromParts() const {
  // Rounding can leave |z| - re a hair below 0; a real z >= 0 has the real root.
  const double im = std::sqrt(std::fmax(0.0, (Modulus() - re_) / 2.0));
  // Returning here also avoids dividing by a zero im below.
  if (im == 0.0) return {std::sqrt(std::fmax(0.0, re_)), 0.0};
  return {im_ / (2.0 * im), im};
}

void MathComplex::Print() const {
  std::printf("Partie reelle = %g\tPartie Imaginaire = %g\n", re_, im_);
  std::fflush(stdout);
}
