// The statistics layer (libra_v510.so): sample quantiles as R defines them,
// bounded minimisation by L-BFGS-B, and seedable random values. The array
// library's variance-stabilising normalisation is its one caller; it hands
// the optimiser the record below, whose fields both sides share.
//
// The record keeps the order of the fields that the normalisation fills in;
// the compiler lays it out with natural alignment (nothing stores it, so the
// byte offsets of a 32-bit build do not matter). `r_optim` follows R's
// `optim(method = "L-BFGS-B")`: it minimises fn(x) / fnscale over
// x / parscale with scaled bounds, asks for the objective before the
// gradient at every point, counts one iteration per new point, and writes
// the result code (0 converged, 1 iteration limit reached, 51 warning, 52
// error: an abnormal line search, an objective that is not finite, an
// unknown method), the minimum, the evaluation counts and the optimiser's
// message into the record.
#ifndef PLATFORM_RSTAT_RSTAT_H
#define PLATFORM_RSTAT_RSTAT_H

#include "platform/rstat/ra_v510_export.h"

#include <cstdint>

struct optim_param;

// Objective: f at x (n values); gradient: fills g (n values) at x.
typedef double (*optim_fn)(int n, const double* x, optim_param* param);
typedef void (*optim_gr)(int n, const double* x, double* g, optim_param* param);

struct optim_param
{
    int32_t n = 0;              // number of parameters
    double* x0 = nullptr;       // start vector (n values)
    optim_fn fn = nullptr;      // objective
    optim_gr gr = nullptr;      // gradient of the objective
    double* ndeps = nullptr;    // step sizes (n values; for a numerical gradient)
    double fnscale = 1.0;       // the objective is minimised as fn / fnscale
    double* parscale = nullptr; // the parameters are optimised as x / parscale
    int32_t usebounds = 1;      // handed over as 1
    double* lower = nullptr;    // lower bounds (n values)
    double* upper = nullptr;    // upper bounds (n values)
    int32_t* nbd = nullptr;     // bound kinds: 0 none, 1 lower, 2 both, 3 upper
    int32_t maxit = 100;        // iteration limit
    int32_t trace = 0;          // handed over as 0
    int32_t fail = 0;           // result code, written by r_optim
    double value = 0.0;         // the minimum found, written by r_optim
    int32_t fncount = 0;        // evaluations of the objective, written by r_optim
    int32_t grcount = 0;        // evaluations of the gradient, written by r_optim
    char msg[56] = {};          // the optimiser's last message, written by r_optim
    int32_t report = 10;        // report interval (no report is printed)
    int32_t reserved0 = 0;
    int32_t lmm = 5; // number of stored corrections
    int32_t reserved1 = 0;
    double factr = 1e7; // tolerance factor of the relative reduction
    double pgtol = 0.0; // tolerance of the projected gradient
    // The caller's own data, used by its objective and gradient.
    double* data = nullptr;   // values, dot k of channel c at k * channels + c
    uint32_t dots = 0;        // number of dots
    int16_t channels = 0;     // number of channels
    double* work_h = nullptr; // per value: offset + scale * value
    double* work_z = nullptr; // per value: arsinh of work_h
    double* work_r = nullptr; // per value: residual
    double sum_squares = 0.0; // sum of squared residuals of the last objective
    void* progress = nullptr; // the caller's progress object, or null
};

extern "C" {

// The sample quantiles (R's type 7) of the n values values[0],
// values[stride], ... at the count probabilities in probs, written to
// out[0 .. count-1]. The values keep their order (a sorted copy is used).
// With n < 1, a stride below 1, a probability outside [0, 1] or a value
// that is not a number, the quantile is NaN.
RA_V510_EXPORT void R_quantile(double* out, const double* probs, int count, const double* values,
                               int n, int stride);

// Minimises param's objective from x (n values, read and written) within
// param's bounds by the method named ("L-BFGS-B"; another name gives code
// 52). Returns the result code, which it also writes into param->fail.
RA_V510_EXPORT int r_optim(int n, double* x, optim_param* param, const char* method);

// Writes n random values to out. Kind 10: the normal distribution with mean
// a[0] and standard deviation b[0]. Other kinds write nothing and answer
// false, as do empty parameter arrays.
RA_V510_EXPORT bool r_random_2(const double* a, int na, const double* b, int nb, double* out, int n,
                               int kind);

// Restarts the layer's one random generator from a seed; the layer starts
// from a fixed seed when it is loaded.
RA_V510_EXPORT void r_set_seed(uint64_t seed);

} // extern "C"

#endif
