#include "DspLpc.h"

#include <algorithm>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "DspFourier.h"
#include "Trace.h"

cLPC::cLPC(int n, int order) {
  if (n < 1 || order < 1 || order > kMaxOrder) {
    torvi::TraceText("cLPC::Constructor, bad parameters");
    return;
  }
  const std::size_t size = static_cast<std::size_t>(order) + 1;
  if (!torvi::dsp::TryResize(r_, size) || !torvi::dsp::TryResize(a_, size) || !torvi::dsp::TryResize(e_, size) ||
      !torvi::dsp::TryResize(k_, size)) {
    return;
  }
  if (!torvi::dsp::TryResize(matrix_, size * size)) {
    torvi::TraceText("cLPC::Durbin, N.E.M");
    return;
  }
  n_ = n;
  p_ = order;
  valid_ = 1;
}

cLPC::~cLPC() = default;

float cLPC::Compute(const float* frame, float* coefficients) {
  if (!valid_ || frame == nullptr) {
    if (coefficients != nullptr && valid_)
      for (int j = 0; j <= p_; ++j) coefficients[j] = 0;
    return 0;
  }
  AutocorrelationOf(frame, r_.data());
  if (r_[0] == 0) {
    std::fill(a_.begin(), a_.end(), 0.0);
    std::fill(e_.begin(), e_.end(), 0.0);
  } else {
    DurbinOf(r_.data(), e_.data(), a_.data());
    StabilityOf(e_.data());
  }
  if (coefficients != nullptr)
    for (int j = 0; j <= p_; ++j) coefficients[j] = static_cast<float>(a_[j]);
  return static_cast<float>(e_[p_]);
}

void cLPC::Autocorrelation(const float* x, float* r) const {
  if (!valid_ || x == nullptr || r == nullptr) return;
  std::vector<double> sums(static_cast<std::size_t>(p_) + 1);
  AutocorrelationOf(x, sums.data());
  for (int i = 0; i <= p_; ++i) r[i] = static_cast<float>(sums[i]);
}

void cLPC::Durbin(const float* r, float* e, float* a) {
  if (!valid_ || r == nullptr || e == nullptr || a == nullptr) return;
  std::vector<double> rd(r, r + p_ + 1);
  std::vector<double> ed(static_cast<std::size_t>(p_) + 1);
  std::vector<double> ad(static_cast<std::size_t>(p_) + 1);
  DurbinOf(rd.data(), ed.data(), ad.data());
  for (int i = 0; i <= p_; ++i) {
    e[i] = static_cast<float>(ed[i]);
    a[i] = static_cast<float>(ad[i]);
  }
}

int cLPC::Stability(const float* e) const {
  return e == nullptr ? 0 : StabilityOf(e);
}

void cLPC::AutocorrelationOf(const float* x, double* r) const {
  // Several lags at a time, each summed in the same order as alone: their chains of additions
  // run side by side instead of one after the other.
  int i = 0;
#if defined(__SSE2__)
  if (p_ >= 7 && n_ > 0) {
    // Eight lags at a time, two to a register, on the frame as doubles.
    const std::vector<double> v(x, x + n_);
    const double* const d = v.data();
    for (; i <= p_; i += 8) {
      __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
      int j = 0;
      for (; j + i + 7 < n_; ++j) {
        const __m128d a = _mm_set1_pd(d[j]);
        const double* const b = d + j + i;
        s0 = _mm_add_pd(s0, _mm_mul_pd(a, _mm_loadu_pd(b)));
        s1 = _mm_add_pd(s1, _mm_mul_pd(a, _mm_loadu_pd(b + 2)));
        s2 = _mm_add_pd(s2, _mm_mul_pd(a, _mm_loadu_pd(b + 4)));
        s3 = _mm_add_pd(s3, _mm_mul_pd(a, _mm_loadu_pd(b + 6)));
      }
      // The last eight may reach past p_: those lags are worked out (inside the frame) and dropped.
      double sums[8];
      _mm_storeu_pd(sums, s0);
      _mm_storeu_pd(sums + 2, s1);
      _mm_storeu_pd(sums + 4, s2);
      _mm_storeu_pd(sums + 6, s3);
      const int lags = std::min(8, p_ + 1 - i);
      std::copy(sums, sums + lags, r + i);
      // The last terms of the shorter lags, in order.
      for (int l = 0; l < std::min(7, lags); ++l)
        for (int k = j; k + i + l < n_; ++k) r[i + l] += d[k] * d[k + i + l];
    }
  }
#endif
  for (; i + 3 <= p_; i += 4) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int j = 0;
    for (; j + i + 3 < n_; ++j) {
      const double v = x[j];
      s0 += v * x[j + i];
      s1 += v * x[j + i + 1];
      s2 += v * x[j + i + 2];
      s3 += v * x[j + i + 3];
    }
    for (int k = j; k + i < n_; ++k) s0 += double(x[k]) * x[k + i];
    for (int k = j; k + i + 1 < n_; ++k) s1 += double(x[k]) * x[k + i + 1];
    for (int k = j; k + i + 2 < n_; ++k) s2 += double(x[k]) * x[k + i + 2];
    r[i] = s0;
    r[i + 1] = s1;
    r[i + 2] = s2;
    r[i + 3] = s3;
  }
  for (; i <= p_; ++i) {
    double sum = 0;
    for (int j = 0; j + i < n_; ++j) sum += double(x[j]) * x[j + i];
    r[i] = sum;
  }
}

void cLPC::DurbinOf(const double* r, double* e, double* a) {
  const int w = p_ + 1;
  auto M = [&](int row, int column) -> double& { return matrix_[static_cast<std::size_t>(row * w + column)]; };
  e[0] = r[0];
  int reached = 0;  // the highest order whose coefficients are known
  for (int i = 1; i <= p_; ++i) {
    // With no error left (a perfectly predictable frame, or rounding), a further order would
    // divide by zero or by a negative error: the model stays at the order reached.
    if (!(e[i - 1] > 0)) break;
    double s = 0;
    for (int j = 1; j < i; ++j) s += M(j, i - 1) * r[i - j];
    k_[i] = -(s + r[i]) / e[i - 1];
    M(i, i) = k_[i];
    for (int j = 1; j < i; ++j) M(j, i) = k_[i] * M(i - j, i - 1) + M(j, i - 1);
    e[i] = (1 - k_[i] * k_[i]) * e[i - 1];
    reached = i;
  }
  for (int i = reached + 1; i <= p_; ++i) {
    k_[i] = 0;
    e[i] = e[reached];
  }
  a[0] = 1;
  for (int j = 1; j <= p_; ++j) a[j] = j <= reached ? M(j, reached) : 0.0;
}

template <class T>
int cLPC::StabilityOf(const T* e) const {
  for (int i = 1; i <= p_; ++i) {
    if (e[i] > e[i - 1]) {
      torvi::TraceText("cLPC::Stability error of LP model (delta error)");
      return 1;
    }
  }
  if (e[p_] < 0) {
    torvi::TraceText("cLPC::Stability error of LP model (alpha <0) ");
    return 1;
  }
  return 0;
}
