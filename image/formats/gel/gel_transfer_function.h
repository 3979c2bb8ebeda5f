#pragma once
// The display curve of GEL images: square-root encoded values shown on the
// squared scale.

#include "image/display/transfer_function.h"

class GelTransferFunction : public TransferFunction
{
public:
    class GelData : public Data
    {
    public:
        explicit GelData(int number) : Data("GEL", number, 1.0, false) {}
        std::shared_ptr<Data> clone() const override { return std::make_shared<GelData>(*this); }
        // 0 at or below lower, 1 at or above upper, else
        // (level² − lower²) / (upper² − lower²).
        double calc(int32_t level, int32_t lower, int32_t upper) const override
        {
            if (level <= lower) return 0;
            if (level >= upper) return 1;
            const double l = level, a = lower, b = upper;
            return (l * l - a * a) / (b * b - a * a);
        }
    };
    explicit GelTransferFunction(int number) : TransferFunction(std::make_shared<GelData>(number))
    {
    }
};
