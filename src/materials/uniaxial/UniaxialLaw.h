#ifndef VESK_MATERIALS_UNIAXIAL_UNIAXIALLAW_H
#define VESK_MATERIALS_UNIAXIAL_UNIAXIALLAW_H

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "domain/Channel.h"
#include "domain/RecordIO.h"
#include "materials/uniaxial/UniaxialMaterial.h"
#include "numerics/Vector.h"

namespace uniaxial {

// Empty where the strain at which a material yields (its strength over its
// modulus) lies between 1e-5 and 0.05, as it does for every steel (near
// 0.002) and concrete (near 0.001); otherwise a warning that gives the
// strain and how it was formed from the statement's constants (`formed`),
// for a material of the kind named: a strength typed in Pa for MPa gives
// 2e-9, a strain typed in per cent 100 times its value.
inline std::string yieldStrainWarning(const std::string& formed, double strain, const char* kind) {
    const double size = std::fabs(strain);
    if (size >= 1e-5 && size <= 0.05) return {};
    std::ostringstream text;
    text << "its yield strain " << formed << " = " << size << " lies " << (size < 1e-5 ? "below 1e-05" : "above 0.05")
         << ", where no " << kind << " yields: check the units of these constants";
    return text.str();
}

// A point of the strain-stress plane.
struct Point {
    double strain;
    double stress;
};

// One edge's term of a polygon sum.
inline double edgeTerm(const Point& from, const Point& to) {
    return (from.stress - to.stress) * (from.strain + to.strain);
}

// Twice the signed area of the closed polygon through the corners, in the
// order given: the sum over its edges (i, j) of (stress_i - stress_j) *
// (strain_i + strain_j), added edge after edge. Positive when the corners run
// clockwise with strain to the right and stress upwards.
template <class... Corners>
double polygonSum(const Point& first, const Corners&... rest) {
    double sum = 0.0;
    const Point* previous = &first;
    ((sum += edgeTerm(*previous, rest), previous = &rest), ...);
    return sum + edgeTerm(*previous, first);
}

// Energy-density increments of the last step or trial.
struct Energy {
    double SE = 0.0;
    double PF = 0.0;
    double PD = 0.0;
    double IW = 0.0;
};

// The mechanism every uniaxial law shares, over the law's state struct (one
// trial and one committed copy): commit, the two reverts, the copy, the
// energy increments and the restart record. A law `Derived` supplies
//
//   State virgin() const                    the state of a new material
//   int setTrialStrain(double, double)      its law, from `committed` to `trial`
//   void record(RecordIO&)                  its record: one Vector of its
//                                           constants and committed state
//   static constexpr bool copyStartsVirgin  whether a copy forgets the state
//   static constexpr const char* sendFailure, receiveFailure   its messages
//
// and may shadow beforeCommit (work done when a step is accepted) and the
// record hooks of Recorded: afterReceive (derived values of a record just
// read), receiveFailed (what a failed read leaves) and unusable (the message
// of parameters that the law cannot work with, or null; such a record is
// refused and the material stays as it was). A record read sets the trial
// state to the committed state read. The getters answer the trial strain,
// stress and tangent when the state has them.
template <class Derived, class State>
class UniaxialLaw : public Recorded<Derived, UniaxialMaterial> {
public:
    UniaxialLaw(int tag, int classTag) : Recorded<Derived, UniaxialMaterial>(tag, classTag) {}

    double getStrain() override {
        if constexpr (requires(State s) { s.strain; })
            return trial.strain;
        else
            return 0.0;
    }
    double getStress() override {
        if constexpr (requires(State s) { s.stress; })
            return trial.stress;
        else
            return 0.0;
    }
    double getTangent() override {
        if constexpr (requires(State s) { s.tangent; })
            return trial.tangent;
        else
            return 0.0;
    }
    // Through the class's own trial, without a second virtual call.
    int setTrial(double strain, double& stress, double& tangent, double strainRate = 0.0) override {
        const int result = self().Derived::setTrialStrain(strain, strainRate);
        if (result != 0) return this->trialFailed(result);
        stress = self().Derived::getStress();
        tangent = self().Derived::getTangent();
        return 0;
    }

    int commitState() override {
        self().beforeCommit();
        committed = trial;
        return 0;
    }
    int revertToLastCommit() override {
        trial = committed;
        return 0;
    }
    int revertToStart() override {
        committed = trial = self().virgin();
        energy = {};
        return 0;
    }

    UniaxialMaterial* getCopy() override {
        if (const char* fault = self().unusable()) {
            std::cerr << fault;
            return nullptr;
        }
        auto* copy = new Derived(self());
        copy->energy = {};
        if constexpr (Derived::copyStartsVirgin) copy->committed = copy->trial = copy->virgin();
        return copy;
    }

    // A law that never leaves its elastic range says so (static constexpr
    // bool staysElastic = true); one that yields tells it from its trial
    // state (bool pastElasticRange(const State&) const).
    MaterialYield yieldState() override {
        if constexpr (requires { Derived::staysElastic; })
            return Derived::staysElastic ? MaterialYield::cannot : MaterialYield::unknown;
        else if constexpr (requires(const Derived& d, const State& s) { d.pastElasticRange(s); })
            return self().pastElasticRange(trial) ? MaterialYield::yielded : MaterialYield::elastic;
        else
            return UniaxialMaterial::yieldState();
    }

    // A law that counts its energies when a step is accepted says so
    // (static constexpr bool countsEnergy = true).
    bool countsFiberEnergy() const override {
        if constexpr (requires { Derived::countsEnergy; })
            return Derived::countsEnergy;
        else
            return false;
    }
    double getFiberEnergyDensity_SE_Incr() override { return energy.SE; }
    double getFiberEnergyDensity_PF_Incr() override { return energy.PF; }
    double getFiberEnergyDensity_PD_Incr() override { return energy.PD; }
    double getFiberEnergyDensity_IW_Incr() override { return energy.IW; }

    // The record is read into a copy first, so that a record the law cannot
    // work with changes nothing.
    static constexpr bool readsIntoCopy = true;
    void startFromRecord() { trial = committed; }

    const State& trialState() const { return trial; }
    const State& committedState() const { return committed; }

protected:
    void beforeCommit() {}

    State trial{};
    State committed{};
    Energy energy{};

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace uniaxial

#endif
