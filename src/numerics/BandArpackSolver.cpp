#include "numerics/BandArpackSolver.h"

#include <algorithm>
#include <iostream>

#include "numerics/BandArpackSOE.h"

extern "C" {
void dgbtrf_(int* m, int* n, int* kl, int* ku, double* ab, int* ldab, int* ipiv, int* info);
void dgbtrs_(const char* trans, int* n, int* kl, int* ku, int* nrhs, double* ab, int* ldab,
             int* ipiv, double* b, int* ldb, int* info, std::size_t transLength);
// ARPACK's ISO C bindings.
void dsaupd_c(int* ido, const char* bmat, int n, const char* which, int nev, double tol,
              double* resid, int ncv, double* v, int ldv, int* iparam, int* ipntr, double* workd,
              double* workl, int lworkl, int* info);
void dseupd_c(int rvec, const char* howmny, const int* select, double* d, double* z, int ldz,
              double sigma, const char* bmat, int n, const char* which, int nev, double tol,
              double* resid, int ncv, double* v, int ldv, int* iparam, int* ipntr, double* workd,
              double* workl, int lworkl, int* info);
}

namespace {

constexpr int kBandArpackSolverClassTag = 1;

void printSaupdError(int info, const int* iparam) {
    std::cout << "BandArpackSolver::Error with _saupd info = " << info << "\n";
    switch (info) {
        case -1: std::cout << "N must be positive.\n"; break;
        case -2: std::cout << "NEV must be positive.\n"; break;
        case -3: std::cout << "NCV must be greater than NEV and less than or equal to N.\n"; break;
        case -4: std::cout << "The maximum number of Arnoldi update iterations allowed"; break;
        case -5: std::cout << "WHICH must be one of 'LM', 'SM', 'LA', 'SA' or 'BE'.\n"; break;
        case -6: std::cout << "BMAT must be one of 'I' or 'G'.\n"; break;
        case -7: std::cout << "Length of private work array WORKL is not sufficient.\n"; break;
        case -8:
            std::cout << "Error return from trid. eigenvalue calculation"
                      << "Informatinal error from LAPACK routine dsteqr.\n";
            break;
        case -9: std::cout << "Starting vector is zero.\n"; break;
        case -10: std::cout << "IPARAM(7) must be 1,2,3,4,5.\n"; break;
        case -11: std::cout << "IPARAM(7) = 1 and BMAT = 'G' are incompatable.\n"; break;
        case -12: std::cout << "IPARAM(1) must be equal to 0 or 1.\n"; break;
        case -13: std::cout << "NEV and WHICH = 'BE' are incompatable.\n"; break;
        case -9999:
            std::cout << "Could not build an Arnoldi factorization."
                      << "IPARAM(5) returns the size of the current Arnoldi\n"
                      << "factorization. The user is advised to check that"
                      << "enough workspace and array storage has been allocated.\n"
                      << "IPARAM(5) = " << iparam[4] << "\n";
            break;
        default: std::cout << "unrecognised return value\n";
    }
}

void printSeupdError(int info) {
    std::cout << "BandArpackSolver::Error with dseupd_" << info;
    switch (info) {
        case -1: std::cout << " N must be positive.\n"; break;
        case -2: std::cout << " NEV must be positive.\n"; break;
        case -3: std::cout << " NCV must be greater than NEV and less than or equal to N.\n"; break;
        case -5: std::cout << " WHICH must be one of 'LM', 'SM', 'LA', 'SA' or 'BE'.\n"; break;
        case -6: std::cout << " BMAT must be one of 'I' or 'G'.\n"; break;
        case -7: std::cout << " Length of private work WORKL array is not sufficient.\n"; break;
        case -8:
            std::cout << " Error return from trid. eigenvalue calculation"
                      << "Information error from LAPACK routine dsteqr.\n";
            break;
        case -9: std::cout << " Starting vector is zero.\n"; break;
        case -10: std::cout << " IPARAM(7) must be 1,2,3,4,5.\n"; break;
        case -11: std::cout << " IPARAM(7) = 1 and BMAT = 'G' are incompatibl\n"; break;
        case -12: std::cout << " NEV and WHICH = 'BE' are incompatible.\n"; break;
        case -14: std::cout << " DSAUPD did not find any eigenvalues to sufficient accuracy.\n"; break;
        case -15: std::cout << " HOWMNY must be one of 'A' or 'S' if RVEC = .true.\n"; break;
        case -16: std::cout << " HOWMNY = 'S' not yet implemented\n"; break;
        default: break;
    }
}

}  // namespace

BandArpackSolver::BandArpackSolver(int numModes)
    : EigenSolver(kBandArpackSolverClassTag), numMode(numModes) {}

int BandArpackSolver::setEigenSOE(BandArpackSOE& soe) {
    theSOE = &soe;
    return 0;
}

int BandArpackSolver::setSize() {
    const int n = theSOE == nullptr ? 0 : theSOE->size;
    if (static_cast<int>(iPiv.size()) < n) iPiv.resize(n);
    if (modeVector.size() != n) modeVector = Vector(n);
    return 0;
}

// Lanczos vectors: twice the modes asked for, at most eight more than them,
// and never fewer than four more: with only 2 vectors for 1 mode the search
// cannot separate a repeated lowest eigenvalue (any symmetric model) and
// stops with no converged mode.
int BandArpackSolver::getNCV(int n, int nev) { return std::min(n, std::max(std::min(nev + 8, 2 * nev), nev + 4)); }

void BandArpackSolver::myMv(int n, double* x, double* y) {
    const Vector in(x, n);
    Vector out(y, n);
    theSOE->massTimes(in, out);
}

void BandArpackSolver::myCopy(int n, double* from, double* to) { std::copy(from, from + n, to); }

int BandArpackSolver::solve(int numModes) { return solve(numModes, true, true); }

int BandArpackSolver::solve(int nev, bool generalized, bool findSmallest) {
    if (!generalized) {
        std::cout << "BandArpackSolver::solve(int numMode, bool generalized) - only solves "
                     "generalized problem\n";
        return -1;
    }
    if (theSOE == nullptr) {
        std::cout << "WARNING BandArpackSolver::solve() -"
                  << " No LinearSOE object has been set\n";
        return -1;
    }
    int n = theSOE->size;
    if (static_cast<int>(iPiv.size()) < n) {
        std::cout << "WARNING BandArpackSolver::solve() -"
                  << " iPiv not large enough - has setSize() been called?\n";
        return -1;
    }
    // A failed solve leaves no results behind; the modes that can be read are
    // those this solve is asked for, whatever count the solver was made for.
    eigenvalues.clear();
    eigenvectors.clear();
    numMode = nev;

    // The Lanczos method finds fewer modes than the system has equations; say
    // so in the model's terms before the method's own complaint.
    if (nev >= n && nev > 0)
        std::cout << "BandArpackSolver::solve() - " << nev << " modes asked for, but the model has only " << n
                  << " free DOFs: at most " << n - 1 << " modes can be found.\n";
    const int ncv = getNCV(n, nev);
    const int ldv = n;
    const int lworkl = ncv * (ncv + 8);
    const char* which = findSmallest ? "LM" : "SM";
    const char bmat[] = "G";
    const char howmny[] = "A";
    const double tol = 0.0;
    int info = 0;
    int ido = 0;
    std::vector<double> v(static_cast<std::size_t>(n) * std::max(ncv, 1));
    std::vector<double> workl(lworkl + 1);
    std::vector<double> workd(3 * static_cast<std::size_t>(n) + 1);
    std::vector<double> d(std::max(nev, 1));
    std::vector<double> z(static_cast<std::size_t>(n) * std::max(nev, 1));
    std::vector<double> resid(std::max(n, 1));
    std::vector<int> select(std::max(ncv, 1));
    int iparam[11] = {0};
    int ipntr[11] = {0};
    iparam[0] = 1;
    iparam[2] = 1000;
    iparam[6] = 3;

    int kl = theSOE->numSubD;
    int ku = theSOE->numSuperD;
    int ldab = 2 * kl + ku + 1;
    double* A = theSOE->A.get();
    dgbtrf_(&n, &n, &kl, &ku, A, &ldab, iPiv.data(), &info);
    if (info != 0) {
        std::cout << " BandArpackSolver::Error in dgbtrf_ "
                  << "\n";
        return -1;
    }

    int nrhs = 1;
    while (true) {
        dsaupd_c(&ido, bmat, n, which, nev, tol, resid.data(), ncv, v.data(), ldv, iparam, ipntr,
                 workd.data(), workl.data(), lworkl, &info);
        if (ido != -1 && ido != 1 && ido != 2) break;
        double* x = workd.data() + ipntr[0] - 1;
        double* y = workd.data() + ipntr[1] - 1;
        if (ido == 2) {
            myMv(n, x, y);
            continue;
        }
        if (ido == -1)
            myMv(n, x, y);
        else
            myCopy(n, workd.data() + ipntr[2] - 1, y);
        int ierr = 0;
        dgbtrs_("N", &n, &kl, &ku, &nrhs, A, &ldab, iPiv.data(), y, &n, &ierr, 1);
        if (ierr != 0) {
            std::cout << "BandArpackSolver::Error with dgbtrs_ " << (ido == -1 ? 1 : 2) << "\n";
            return -1;
        }
    }
    if (info < 0) {
        printSaupdError(info, iparam);
        return info;
    }
    if (info == 1) std::cout << "BandArpackSolver::Maximum number of iteration reached." << "\n";
    if (info == 3)
        std::cout << "BandArpackSolver::No Shifts could be applied during implicit,"
                  << "Arnoldi update, try increasing NCV." << "\n";

    const int nconv = iparam[4];
    if (nconv < nev) {
        // Modes beyond the converged ones would be left unset: report failure.
        std::cout << "BandArpackSolver::solve() - only " << nconv << " of the " << nev
                  << " requested modes converged\n";
        return -3;
    }
    dseupd_c(1, howmny, select.data(), d.data(), z.data(), n, theSOE->shift, bmat, n, which, nev,
             tol, resid.data(), ncv, v.data(), ldv, iparam, ipntr, workd.data(), workl.data(),
             lworkl, &info);
    if (info != 0) {
        printSeupdError(info);
        return info < 0 ? info : -info;
    }
    eigenvalues.assign(d.begin(), d.begin() + nev);
    eigenvectors.assign(z.begin(), z.begin() + static_cast<std::size_t>(n) * nev);
    solvedSize = n;
    return 0;
}

double BandArpackSolver::getEigenvalue(int mode) {
    if (mode < 1 || mode > numMode) {
        std::cout << "BandArpackSOE::getEigenvalue() - mode is out of range(1 - nev)";
        return -1.0;
    }
    if (eigenvalues.empty() || mode > static_cast<int>(eigenvalues.size())) {
        std::cout << "BandArpackSOE::getEigenvalue() - eigenvalues not yet determined";
        return -2.0;
    }
    return eigenvalues[mode - 1];
}

const Vector& BandArpackSolver::getEigenvector(int mode) {
    if (mode < 1 || mode > numMode) {
        std::cout << "BandArpackSOE::getEigenvector() - mode is out of range(1 - nev)";
        modeVector.Zero();
        return modeVector;
    }
    if (eigenvectors.empty() || mode > static_cast<int>(eigenvalues.size())) {
        std::cout << "BandArpackSOE::getEigenvalue() - eigenvectors not yet determined";
        modeVector.Zero();
        return modeVector;
    }
    const int n = solvedSize;
    if (modeVector.size() != n) modeVector = Vector(n);
    const double* from = eigenvectors.data() + static_cast<std::size_t>(n) * (mode - 1);
    for (int i = 0; i < n; i++) modeVector[i] = from[i];
    return modeVector;
}
