// MathComplex: the complex numbers of the recursive filter design (two doubles, real part then
// imaginary part).
#pragma once

class MathComplex {
 public:
  MathComplex() = default;
  MathComplex(double re, double im) : re_(re), im_(im) {}

  void SetRe(double re) { re_ = re; }
  void SetIm(double im) { im_ = im; }
  double Re() const { return re_; }
  double Im() const { return im_; }

  MathComplex operator+(const MathComplex& b) const { return {re_ + b.re_, im_ + b.im_}; }
  MathComplex operator-(const MathComplex& b) const { return {re_ - b.re_, im_ - b.im_}; }
  MathComplex operator*(const MathComplex& b) const {
    return {re_ * b.re_ - im_ * b.im_, re_ * b.im_ + im_ * b.re_};
  }
  // A divisor of (0, 0) writes "erreur : division par zero" to the standard output and gives (0, 0).
  MathComplex operator/(const MathComplex& b) const;

  // In place.
  void Negate() {
    re_ = -re_;
    im_ = -im_;
  }

  double Modulus() const;
  double Argument() const;
  // The root in polar form: sqrt|z| at half the argument.
  MathComplex Sqrt() const;
  // The root from the parts: im' = ((|z| - re) / 2)^0.5, re' = im / (2 im'); its imaginary part
  // is never negative. A real z >= 0 (im' = 0) gives its real root.
  MathComplex SqrtFromParts() const;

  // "Partie reelle = <re>\tPartie Imaginaire = <im>" and a line break, to the standard output.
  void Print() const;

 private:
  double re_ = 0.0;
  double im_ = 0.0;
};
