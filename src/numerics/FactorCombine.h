#ifndef VESK_NUMERICS_FACTORCOMBINE_H
#define VESK_NUMERICS_FACTORCOMBINE_H

// x[i] = thisFact * x[i] + otherFact * o(i) for i < n, with the loops chosen so
// that no multiplication by 1 or -1 is made and, when thisFact is 0, the old
// entries are never read (stale NaN or infinity does not survive). Callers
// return early themselves for thisFact 1 with otherFact 0.
template <class Other>
inline void combineWithFactors(double* x, long n, double thisFact, double otherFact, Other o) {
    if (thisFact == 1.0) {
        if (otherFact == 1.0)
            for (long i = 0; i < n; i++) x[i] += o(i);
        else if (otherFact == -1.0)
            for (long i = 0; i < n; i++) x[i] -= o(i);
        else
            for (long i = 0; i < n; i++) x[i] += otherFact * o(i);
    } else if (thisFact == 0.0) {
        if (otherFact == 1.0)
            for (long i = 0; i < n; i++) x[i] = o(i);
        else if (otherFact == -1.0)
            for (long i = 0; i < n; i++) x[i] = -o(i);
        else
            for (long i = 0; i < n; i++) x[i] = otherFact * o(i);
    } else {
        if (otherFact == 1.0)
            for (long i = 0; i < n; i++) x[i] = thisFact * x[i] + o(i);
        else if (otherFact == -1.0)
            for (long i = 0; i < n; i++) x[i] = thisFact * x[i] - o(i);
        else
            for (long i = 0; i < n; i++) x[i] = thisFact * x[i] + otherFact * o(i);
    }
}

#endif
