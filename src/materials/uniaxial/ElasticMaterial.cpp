#include "materials/uniaxial/ElasticMaterial.h"

#include <ostream>

#include "domain/ClassRegistry.h"
#include "domain/ParameterChecks.h"
#include "domain/StatementMaker.h"

VESK_REGISTER(UniaxialMaterial, ElasticMaterial, 1);

// A purely viscous material (E = 0) or a purely elastic one (eta = 0) has a
// meaning; a negative stiffness or viscosity has none.
// The statement's constants lie in their ranges: its command checks them
// against the table of admissible ranges (commands/parameter_range_table.cpp)
// before the maker runs.
VESK_STATEMENT(UniaxialMaterial, ElasticMaterial,
               [](int number, double E, double eta) -> statement_maker::Made<UniaxialMaterial> {
                   return new ElasticMaterial(number, E, eta);
               });

ElasticMaterial::ElasticMaterial(int tag, double E, double eta) : ElasticMaterial(tag, E, eta, E) {}

ElasticMaterial::ElasticMaterial(int tag, double Epos, double eta, double Eneg)
    : UniaxialLaw(tag, classTag), Epos(Epos), Eneg(Eneg), eta(eta) {}

ElasticMaterial::ElasticMaterial() : UniaxialLaw(0, classTag) {}

int ElasticMaterial::setTrialStrain(double strain, double strainRate) {
    trial.strain = strain;
    trial.strainRate = strainRate;
    return 0;
}

int ElasticMaterial::setTrial(double strain, double& stress, double& tangent, double strainRate) {
    setTrialStrain(strain, strainRate);
    stress = stressAt(trial);
    tangent = modulusAt(strain);
    return 0;
}

double ElasticMaterial::getTangent() {
    if (trial.strain > 0.0) return Epos;
    if (trial.strain < 0.0) return Eneg;
    return getInitialTangent();
}

void ElasticMaterial::beforeCommit() {
    const double work = 0.5 * (stressAt(trial) + stressAt(committed)) * (trial.strain - committed.strain);
    energy.SE = work;
    energy.IW = work;
}

void ElasticMaterial::receiveFailed() {
    Epos = 0.0;
    Eneg = 0.0;
    setTag(0);
}

void ElasticMaterial::Print(std::ostream& s, int) {
    s << "Elastic tag: " << getTag() << "\n";
    s << "  Epos: " << Epos << " Eneg: " << Eneg << " eta: " << eta << "\n";
}
