#include "materials/uniaxial/Concrete02.h"

#include <cmath>
#include <ostream>
#include <sstream>

#include "domain/ClassRegistry.h"
#include "domain/ParameterChecks.h"
#include "domain/StatementMaker.h"

VESK_REGISTER(UniaxialMaterial, Concrete02, 1013);

// Compression is negative.
VESK_STATEMENT(UniaxialMaterial, Concrete02,
               [](int number, double fc, double epsc0, double fcu, double epscu, double lambda, double ft,
                  double Ets) -> statement_maker::Made<UniaxialMaterial> {
                   // The constants lie in their ranges: the command checks them against
                   // commands/parameter_range_table.cpp before the maker runs.
                   // The initial modulus is Ec0 = 2 fc / epsc0: the strain fc / Ec0 is half of epsc0,
                   // and the tension cracks at ft / Ec0.
                   std::ostringstream compression, tension;
                   compression << "compressive_strength / (2 compressive_strength / strain_at_compressive_strength) "
                                  "= strain_at_compressive_strength / 2 = "
                               << epsc0 << " / 2";
                   const double Ec0 = 2.0 * fc / epsc0;
                   tension << "in tension tensile_strength / (2 compressive_strength / strain_at_compressive_strength) "
                              "= "
                           << ft << " Pa / " << Ec0 << " Pa";
                   std::string warning = uniaxial::yieldStrainWarning(compression.str(), epsc0 / 2.0, "concrete");
                   // A tensile strength of 0 is a concrete without tension: no cracking strain to warn of.
                   if (warning.empty() && ft != 0.0)
                       warning = uniaxial::yieldStrainWarning(tension.str(), ft / Ec0, "concrete");
                   return {new Concrete02(number, fc, epsc0, fcu, epscu, lambda, ft, Ets), warning};
               });

Concrete02::Concrete02(int tag, double fc, double epsc0, double fcu, double epscu, double lambda, double ft,
                       double Ets)
    : UniaxialLaw(tag, classTag), fc(fc), epsc0(epsc0), fcu(fcu), epscu(epscu), lambda(lambda), ft(ft), Ets(Ets) {
    committed = trial = virgin();
}

Concrete02::Concrete02() : UniaxialLaw(0, classTag) {}

uniaxial::Concrete02State Concrete02::virgin() const {
    uniaxial::Concrete02State s;
    s.tangent = initialModulus();
    return s;
}

void Concrete02::Compr_Envlp(double strain, double& stress, double& tangent) const {
    if (strain >= epsc0) {
        const double eta = strain / epsc0;
        stress = fc * eta * (2.0 - eta);
        tangent = initialModulus() * (1.0 - eta);
    } else if (strain > epscu) {
        tangent = (fcu - fc) / (epscu - epsc0);
        stress = fc + tangent * (strain - epsc0);
    } else {
        stress = fcu;
        tangent = 1.0;
    }
}

void Concrete02::Tens_Envlp(double strain, double& stress, double& tangent) const {
    const double Ec0 = initialModulus();
    const double eps0 = ft / Ec0;
    const double epsu = ft * (1.0 / Ets + 1.0 / Ec0);
    if (strain <= eps0) {
        stress = strain * Ec0;
        tangent = Ec0;
    } else if (strain <= epsu) {
        tangent = -Ets;
        stress = ft - Ets * (strain - eps0);
    } else {
        stress = 0.0;
        tangent = 1.0e-10;
    }
}

int Concrete02::setTrialStrain(double strain, double) {
    const double Ec0 = initialModulus();
    const double ec = committed.strain;
    const double sc = committed.stress;
    trial = committed;
    trial.strain = strain;

    // Unloading from the most compressive committed strain m: the line of
    // slope Er through (m, sigma(m)) and the point where the line through
    // (epscu, fcu) with slope lambda Ec0 meets sigma = Ec0 strain.
    const double epsr = (fcu - lambda * Ec0 * epscu) / ((1.0 - lambda) * Ec0);
    const double sigmr = Ec0 * epsr;
    const double m = committed.minStrain;
    double sigmm = 0.0;
    double unused = 0.0;
    Compr_Envlp(m, sigmm, unused);
    const double er = (sigmm - sigmr) / (m - epsr);
    const double ept = m - sigmm / er;

    double& sig = trial.stress;
    double& e = trial.tangent;
    if (strain < m) {
        Compr_Envlp(strain, sig, e);
        trial.minStrain = strain;
    } else if (strain <= ept) {
        sig = sc + Ec0 * (strain - ec);
        e = Ec0;
        const double lowerBound = sigmm + er * (strain - m);
        const double upperBound = 0.5 * er * (strain - ept);
        if (sig <= lowerBound) {
            sig = lowerBound;
            e = er;
        } else if (sig >= upperBound) {
            sig = upperBound;
            e = 0.5 * er;
        }
    } else if (strain <= ept + committed.tensionRange) {
        double sigx = 0.0;
        Tens_Envlp(committed.tensionRange, sigx, unused);
        const double secant = committed.tensionRange != 0.0 ? sigx / committed.tensionRange : Ec0;
        sig = secant * (strain - ept);
        e = secant;
    } else {
        Tens_Envlp(strain - ept, sig, e);
        trial.tensionRange = strain - ept;
    }

    // Energy increments from the committed point P0 to the trial point P1;
    // P2 and P5 lie where the elastic lines through P1 and P0 meet the line of
    // slope Er/2 through the crack-closing strain P3 (= P4).
    using uniaxial::Point;
    using uniaxial::polygonSum;
    const double halfEr = 0.5 * er;
    const double x2 = (sig + halfEr * ept - Ec0 * strain) / (halfEr - Ec0);
    const double x5 = (halfEr * ept + sc - Ec0 * ec) / (halfEr - Ec0);
    const Point P0{ec, sc};
    const Point P1{strain, sig};
    const Point P2{x2, halfEr * (x2 - ept)};
    const Point P3{ept, 0.0};
    const Point P4{ept, 0.0};
    const Point P5{x5, halfEr * (x5 - ept)};
    const Point P6{ec - sc / Ec0, 0.0};
    const Point P7{strain - sig / Ec0, 0.0};
    const Point P8{ec, 0.0};
    const Point P9{strain, 0.0};
    if (sig < 0.0) {
        energy.PD = 0.5 * std::fabs(polygonSum(P0, P1, P2, P3, P4, P5));
        energy.PF = 0.5 * (std::fabs(polygonSum(P7, P3, P2)) - std::fabs(polygonSum(P6, P4, P5)));
    } else {
        energy.PD = 0.5 * std::fabs(polygonSum(P0, P1, P3));
        energy.PF = 0.5 * (std::fabs(polygonSum(P7, P3, P1)) - std::fabs(polygonSum(P0, P6, P3)));
    }
    energy.SE = 0.5 * (std::fabs(polygonSum(P1, P9, P7)) - std::fabs(polygonSum(P0, P8, P6)));
    energy.IW = 0.5 * (sc + sig) * (strain - ec);
    return 0;
}

void Concrete02::record(RecordIO& r) {
    r.doubles(Wrap::no, fc, epsc0, fcu, epscu, lambda, ft, Ets, committed.minStrain, committed.tensionRange,
              committed.strain, committed.stress, committed.tangent, r.tag(*this));
}

void Concrete02::Print(std::ostream& s, int) {
    s << "Concrete02:(strain, stress, tangent) " << trial.strain << " " << trial.stress << " " << trial.tangent
      << "\n";
}
