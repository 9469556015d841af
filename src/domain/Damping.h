#ifndef VESK_DOMAIN_DAMPING_H
#define VESK_DOMAIN_DAMPING_H

#include <string>
#include <vector>

#include "domain/DomainComponent.h"
#include "numerics/PolynomialSign.h"

// A tagged set of damping factors with the name of its damping rule and of the
// stiffness the rule uses. The object computes nothing: an element turns the
// factors into its damping matrix, a node takes a0 as its mass-proportional
// coefficient. The three kinds differ only in their name, class tag and how
// many stiffness factors they carry.
class Damping : public DomainComponent {
public:
    double return_a0() const { return a0; }
    double return_a1() const { return a1; }
    double return_a2() const { return a2; }
    double return_a3() const { return a3; }
    std::string return_dampingtype() const { return dampingType; }
    std::string return_stiffnesstype() const { return stiffnessType; }
    int return_tag() const { return getTag(); }

    // An element damped by the factors takes C_e = M_e c(M_e^-1 K_e) with
    // c(lambda) = a0 + a1 lambda + a2 lambda^2 + a3 lambda^3: each of its own
    // modes, of eigenvalue lambda = w^2 of M_e^-1 K_e, is damped by c(lambda)
    // (the ratio c / (2 w) of critical damping), and gains energy where
    // c(lambda) < 0. The ranges of lambda >= 0 where c is negative, in
    // rising order, each from `low` to `high` (infinite where it has no end),
    // judged exactly for any coefficients.
    using Range = polynomial_sign::Range;
    std::vector<Range> negativeRanges() const;

    void Print(std::ostream&, int = 0) override {}
    // Damping objects have no restart record; the Domain keeps only the
    // largest damping tag.
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

protected:
    Damping(int tag, int classTag, const char* dampingType, double a0, double a1, double a2,
            double a3, const std::string& stiffnessType)
        : DomainComponent(tag, classTag), a0(a0), a1(a1), a2(a2), a3(a3),
          dampingType(dampingType), stiffnessType(stiffnessType) {}

private:
    double a0, a1, a2, a3;
    std::string dampingType;
    std::string stiffnessType;
};

// Mass- and stiffness-proportional damping: a0 M + a1 K.
class Rayleigh : public Damping {
public:
    static const int classTag;

    Rayleigh(int tag, double a0, double a1, const std::string& stiffnessType)
        : Damping(tag, classTag, "Rayleigh", a0, a1, 0.0, 0.0, stiffnessType) {}
};

// Three-term Caughey series: a0 M + a1 K + a2 K M^-1 K.
class Caughey3rd : public Damping {
public:
    static const int classTag;

    Caughey3rd(int tag, double a0, double a1, double a2, const std::string& stiffnessType)
        : Damping(tag, classTag, "Caughey3rd", a0, a1, a2, 0.0, stiffnessType) {}
};

// Four-term Caughey series: adds a3 K M^-1 K M^-1 K.
class Caughey4th : public Damping {
public:
    static const int classTag;

    Caughey4th(int tag, double a0, double a1, double a2, double a3, const std::string& stiffnessType)
        : Damping(tag, classTag, "Caughey4th", a0, a1, a2, a3, stiffnessType) {}
};

#endif
