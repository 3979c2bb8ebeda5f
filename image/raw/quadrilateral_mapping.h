#pragma once
// The mapping of the pixels of a target bitmap onto a quadrilateral of raw
// data (corners A top left, B top right, C bottom left, D bottom right, in
// raw pixels): target pixel (j, i) of the drawn part maps to
//   left(i)  = A + (y0 + i) (C - A) / height,
//   right(i) = B + (y0 + i) (D - B) / height,
//   point    = left(i) + (x0 + j) (right(i) - left(i)) / width.
// The edges advance by steppers that carry their remainder, so that no
// error accumulates over the lines and columns; the colour picture that
// draws through it prepares a new mapping for every drawing.

#include "base/geometry/d_point.h"

#include <cstdint>

struct QuadrilateralMapping
{
    // A value stepped over a number of equal steps.
    struct EdgeStepper
    {
        double value = 0.0;
        double change = 0.0; // the total change over all steps
        int32_t steps = 1;   // the number of steps (the denominator)
        double remainder = 0.0;

        // One step: (change + remainder) / steps, keeping what the quotient
        // leaves of change + remainder as the next remainder.
        void Step()
        {
            const double total = change + remainder;
            const double q = steps != 0 ? total / double(steps) : 0.0;
            value += q;
            remainder = total - double(steps) * q;
        }
    };

    // In this order: left edge x and y, right edge x and y.
    EdgeStepper leftX, leftY, rightX, rightY;
    int32_t width = 1; // target width and height: the denominators
    int32_t height = 1;
    int32_t firstColumn = 0; // x0, y0: where the drawn part of the target begins
    int32_t firstLine = 0;

    // Prepares the mapping of the corners onto a target of width x height
    // whose drawn part begins at (x0, y0): the edges start at A and B,
    // advanced to line y0.
    void Set(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d, int32_t w,
             int32_t h, int32_t x0, int32_t y0)
    {
        width = w;
        height = h;
        firstColumn = x0;
        firstLine = y0;
        const double f = h != 0 ? double(y0) / double(h) : 0.0;
        auto edge = [&](EdgeStepper& e, double from, double to) {
            e.change = to - from;
            e.steps = h;
            e.remainder = 0.0;
            e.value = from + f * e.change;
        };
        edge(leftX, a.X(), c.X());
        edge(leftY, a.Y(), c.Y());
        edge(rightX, b.X(), d.X());
        edge(rightY, b.Y(), d.Y());
    }
    // The four edge steppers one line on.
    void NextLine()
    {
        leftX.Step();
        leftY.Step();
        rightX.Step();
        rightY.Step();
    }
};
