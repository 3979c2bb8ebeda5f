#pragma once
// One value handed through a calibration in bulk: the caller fills the
// measured value (zeroing the rest), the calibration writes the result and
// the state. Bands, regions and run-length positions travel this way.

// State word: bit 0 set when the result was extrapolated beyond the
// standards' range; values of 4096 and above mean "no result" (the result is
// then 0). The library's codes of that range are even, so that bit 0 never
// reads as "extrapolated" for a value without result.
constexpr long CALI_STATE_OK = 0;
constexpr long CALI_STATE_EXTRAPOLATED = 0x1;
constexpr long CALI_STATE_INVALID = 0x1000;     // 4096: first code without result
constexpr long CALI_STATE_NO_CURVE = 0x1000;    // the calibration has no valid curve
constexpr long CALI_STATE_NO_SOLUTION = 0x1002; // the curve never takes the value
constexpr long CALI_STATE_NOT_FINITE = 0x1004;  // the value is not a finite number

struct CaliValueInfo
{
    double result = 0.0;   // calibrated value (the standard axis), written by the calibration
    double measured = 0.0; // measured value or position (the signal axis), set by the caller
    long state = 0;        // CALI_STATE_*

    bool IsExtrapolated() const { return state < CALI_STATE_INVALID && (state & 0x1) != 0; }
    bool IsValid() const { return state < CALI_STATE_INVALID; }
};
